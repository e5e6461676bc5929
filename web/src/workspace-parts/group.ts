// A shared group as `read_algebra_scope` answers it: its members, the
// bindings of its symbols and its context. The connected workspace shows
// it whole; an editor whose inputs may draw on it reads its symbols.
import { isRecord, listOf, textOr, textOrNull } from '../notebook/service-values';
import { isItemRef, type ContextSymbol, type ItemRef, type ItemVersion, type Meaning } from '../notebook/document/types';
import type { ScopeRef } from '../notebook/companion/question';

export interface GroupGiven {
  symbolId: string;
  value: unknown;
  sources?: unknown;
  [key: string]: unknown;
}

export interface GroupContext {
  id: string;
  domain: string;
  symbols: ContextSymbol[];
  givenValues: GroupGiven[];
  assumptions: ItemRef[];
  targetSymbolId: string | null;
  version?: number;
}

export interface ConnectedGroup {
  ref: ScopeRef;
  title: string;
  members: ItemVersion[];
  bindings: { symbolId: string; providerItemId: string }[];
  context: GroupContext;
  dependenciesCurrent: boolean;
}

export function readGroup(answer: unknown): ConnectedGroup | null {
  if (!isRecord(answer) || !isRecord(answer.scope) || !isRecord(answer.context)) return null;
  const scope = answer.scope;
  const context = answer.context;
  if (typeof scope.id !== 'string' || typeof scope.scopeId !== 'string' || typeof context.id !== 'string') return null;
  return {
    ref: { scopeId: scope.scopeId, versionId: scope.id },
    title: textOr(scope.title, ''),
    members: listOf<ItemVersion>(answer.members)
      .filter((member) => isRecord(member) && typeof member.itemId === 'string')
      .map((member) => ({ ...member, authoredText: textOr(member.authoredText, ''), meaning: isRecord(member.meaning) ? (member.meaning as Meaning) : null })),
    bindings: listOf<{ symbolId: string; providerItemId: string }>(scope.bindings).filter(isRecord),
    context: {
      id: context.id,
      domain: textOr(context.domain, 'real'),
      symbols: listOf<ContextSymbol>(context.symbols).filter(isRecord),
      givenValues: listOf<GroupGiven>(context.givenValues).filter((entry) => isRecord(entry) && typeof entry.symbolId === 'string'),
      assumptions: listOf<unknown>(context.assumptions).filter(isItemRef),
      targetSymbolId: textOrNull(context.targetSymbolId),
      version: typeof context.version === 'number' ? context.version : undefined,
    },
    dependenciesCurrent: answer.dependenciesCurrent === true,
  };
}
