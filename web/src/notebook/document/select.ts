// Which workspace the stage shows for the document's current selection, and
// the entries of the item bar with the commands that choosing one sends.
import type { ViewEditName, ViewPatch } from '../../bridge';
import { mathDocumentWords as words } from '../../texts/notebook-words';
import { symbolName } from '../../workspaces/connected/results';
import { DOMAINS } from './domains';
import { leading, type Grouped, type ItemSummary, type MathDocumentView, type SystemEntry } from './types';

// Items of these kinds open the workspace of their own family.
export const FAMILY_KINDS: ReadonlySet<string> = new Set(Object.values(DOMAINS).map((domain) => domain.itemKind));

// Item labels in the item bar are cut here.
export const ITEM_LABEL_CHARACTERS = 70;

export type WorkspaceChoice =
  | { kind: 'construction'; constructionId: string }
  | { kind: 'connected'; scopeId: string; itemId: string | null; systemId: string | null }
  | { kind: 'proof'; proofId: string }
  | { kind: 'family'; family: string; item: ItemSummary }
  | { kind: 'scalar'; item: ItemSummary }
  | { kind: 'none' };

const textOf = (value: unknown): string | null => (typeof value === 'string' ? value : null);

export function constructionIdOf(entry: Grouped): string | null {
  return textOf(entry.ref?.constructionId) ?? textOf(entry.ref?.id);
}

export function scopeIdOf(entry: Grouped): string | null {
  return textOf(entry.ref?.scopeId) ?? textOf(entry.ref?.id);
}

export function proofIdOf(entry: Record<string, unknown>): string | null {
  const ref = entry.ref as Record<string, unknown> | undefined;
  return textOf(entry.proofId) ?? textOf(ref?.proofId) ?? textOf(entry.id);
}

export function groupOfItem(document: MathDocumentView, itemId: string): Grouped | null {
  return document.connected.groups.find((group) => group.members.some((member) => member.itemId === itemId)) ?? null;
}

// `items` is the whole item list when it has been completed, else the view's page.
export function selectWorkspace(document: MathDocumentView, items: readonly ItemSummary[] = document.items): WorkspaceChoice {
  const geometry = document.geometry.selection;
  if (geometry?.constructionId && document.geometry.constructions.some((entry) => constructionIdOf(entry) === geometry.constructionId)) {
    return { kind: 'construction', constructionId: geometry.constructionId };
  }
  const connected = document.connected.selection;
  if (connected?.scopeId && document.connected.groups.some((group) => scopeIdOf(group) === connected.scopeId)) {
    return { kind: 'connected', scopeId: connected.scopeId, itemId: connected.itemId ?? null, systemId: connected.systemId ?? null };
  }
  const logic = document.logic.selection;
  if (logic?.kind === 'proof' && logic.proofId && document.logic.proofs.some((proof) => proofIdOf(proof) === logic.proofId)) {
    return { kind: 'proof', proofId: logic.proofId };
  }
  const item = items.find((entry) => entry.itemId === document.selectedItemId) ?? items[0];
  if (!item) return { kind: 'none' };
  const group = groupOfItem(document, item.itemId);
  const scopeId = group ? scopeIdOf(group) : null;
  if (scopeId) return { kind: 'connected', scopeId, itemId: item.itemId, systemId: null };
  if (FAMILY_KINDS.has(item.kind)) return { kind: 'family', family: item.kind, item };
  return { kind: 'scalar', item };
}

// ---- Labels ---------------------------------------------------------------

function expressionText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number') return String(value);
  if (typeof value !== 'object' || value === null) return '';
  const record = value as Record<string, unknown>;
  const rational = (record.value ?? record) as Record<string, unknown>;
  if (typeof rational.numerator === 'string' && typeof rational.denominator === 'string') {
    return rational.denominator === '1' ? rational.numerator : `${rational.numerator}/${rational.denominator}`;
  }
  for (const key of ['text', 'latex', 'notation']) if (typeof record[key] === 'string') return record[key] as string;
  return '…';
}

// A real domain written as its intervals joined by ";", "R" for the whole
// line, "empty" for none, with excluded points and periodic exclusions after
// a backslash.
export function domainText(domain: unknown): string {
  if (typeof domain !== 'object' || domain === null) return '';
  const record = domain as Record<string, unknown>;
  const intervals = Array.isArray(record.intervals) ? (record.intervals as Record<string, unknown>[]) : [];
  const points = Array.isArray(record.excludedPoints) ? record.excludedPoints : [];
  const periodic = Array.isArray(record.periodicExclusions) ? (record.periodicExclusions as Record<string, unknown>[]) : [];
  const pieces = intervals.map((interval) => {
    if (interval.lower == null && interval.upper == null) return 'R';
    const lower = interval.lower == null ? '-∞' : expressionText(interval.lower);
    const upper = interval.upper == null ? '∞' : expressionText(interval.upper);
    return `${interval.lowerClosed ? '[' : '('}${lower},${upper}${interval.upperClosed ? ']' : ')'}`;
  });
  let text = pieces.length === 0 ? 'empty' : pieces.join(';');
  const excluded = [
    ...points.map(expressionText),
    ...periodic.map((entry) => `period(${expressionText(entry.offset)},${expressionText(entry.positivePeriod)})`),
  ];
  if (excluded.length > 0) text += `\\${excluded.join(',')}`;
  return text;
}

export function itemLabel(item: ItemSummary): string {
  if (item.kind === 'functionSpec' && item.functionDomain) {
    const name = item.authoredText.split('=')[0].trim();
    return `${name} · ${domainText(item.functionDomain)}`;
  }
  return leading(item.authoredText, ITEM_LABEL_CHARACTERS);
}

// Unknowns are kept by symbol id; the bar shows their letters.
function unknownName(value: unknown): string {
  if (typeof value === 'string') return symbolName(value);
  if (typeof value === 'object' && value !== null && typeof (value as Record<string, unknown>).name === 'string') {
    return (value as Record<string, unknown>).name as string;
  }
  return '';
}

// "System <n> · <unknowns>", n counted within the group from 1.
export function systemLabel(system: SystemEntry, index: number): string {
  return words.system(index + 1, system.unknowns.map(unknownName).join(', '));
}

// ---- Item bar -------------------------------------------------------------

export type BarTarget =
  | { kind: 'construction'; constructionId: string }
  | { kind: 'system'; scopeId: string; systemId: string }
  | { kind: 'proof'; proofId: string }
  | { kind: 'groupItem'; scopeId: string; itemId: string }
  | { kind: 'item'; itemId: string };

export interface BarEntry {
  key: string;
  label: string;
  target: BarTarget;
}

export interface BarGroup {
  label: string;
  entries: BarEntry[];
}

export function barGroups(document: MathDocumentView, items: readonly ItemSummary[]): BarGroup[] {
  const byId = new Map(items.map((item) => [item.itemId, item]));
  const grouped = new Set<string>();
  const groups: BarGroup[] = [];
  for (const group of document.connected.groups) {
    const scopeId = scopeIdOf(group);
    if (!scopeId) continue;
    const entries: BarEntry[] = [];
    for (const member of group.members) {
      grouped.add(member.itemId);
      const item = byId.get(member.itemId);
      if (!item) continue;
      entries.push({ key: `group:${scopeId}:${member.itemId}`, label: itemLabel(item), target: { kind: 'groupItem', scopeId, itemId: member.itemId } });
    }
    document.connected.systems
      .filter((system) => textOf(system.scope?.scopeId) === scopeId)
      .forEach((system, index) => {
        entries.push({
          key: `system:${scopeId}:${system.systemId}`,
          label: systemLabel(system, index),
          target: { kind: 'system', scopeId, systemId: system.systemId },
        });
      });
    // A group none of whose members is listed yet, with no system, has
    // nothing to choose.
    if (entries.length > 0) groups.push({ label: group.title, entries });
  }
  const objects = new Set<string>();
  const constructions: BarEntry[] = [];
  for (const construction of document.geometry.constructions) {
    const constructionId = constructionIdOf(construction);
    construction.members?.forEach((member) => objects.add(member.itemId));
    if (constructionId) {
      constructions.push({ key: `construction:${constructionId}`, label: construction.title, target: { kind: 'construction', constructionId } });
    }
  }
  if (constructions.length > 0) groups.push({ label: words.constructions, entries: constructions });
  const proofs: BarEntry[] = [];
  for (const proof of document.logic.proofs) {
    const proofId = proofIdOf(proof);
    if (proofId) proofs.push({ key: `proof:${proofId}`, label: typeof proof.title === 'string' ? proof.title : proofId, target: { kind: 'proof', proofId } });
  }
  if (proofs.length > 0) groups.push({ label: words.arguments, entries: proofs });
  const independent = items
    .filter((item) => !grouped.has(item.itemId) && !objects.has(item.itemId) && item.kind !== 'geometryObject')
    .map((item) => ({ key: `item:${item.itemId}`, label: itemLabel(item), target: { kind: 'item', itemId: item.itemId } as BarTarget }));
  if (independent.length > 0) groups.push({ label: words.independentItems, entries: independent });
  return groups;
}

// The bar entry that shows the current choice.
export function barKey(choice: WorkspaceChoice): string {
  switch (choice.kind) {
    case 'construction':
      return `construction:${choice.constructionId}`;
    case 'connected':
      return choice.systemId ? `system:${choice.scopeId}:${choice.systemId}` : `group:${choice.scopeId}:${choice.itemId ?? ''}`;
    case 'proof':
      return `proof:${choice.proofId}`;
    case 'family':
    case 'scalar':
      return `item:${choice.item.itemId}`;
    default:
      return '';
  }
}

// The view commands that choosing a bar entry sends, in order.
export function barCommands(target: BarTarget): [ViewEditName, ViewPatch][] {
  const clearGeometry: [ViewEditName, ViewPatch] = ['set_geometry_view', { selection: null }];
  switch (target.kind) {
    case 'construction':
      return [clearGeometry, ['set_algebra_view', { selection: null }], ['set_geometry_view', { selection: { constructionId: target.constructionId } }]];
    case 'system':
      return [clearGeometry, ['set_algebra_view', { selection: { scopeId: target.scopeId, systemId: target.systemId, itemId: null } }]];
    case 'proof':
      return [clearGeometry, ['set_algebra_view', { selection: null }], ['set_logic_view', { selection: { kind: 'proof', proofId: target.proofId } }]];
    case 'groupItem':
      return [clearGeometry, ['set_algebra_view', { selection: { scopeId: target.scopeId, itemId: target.itemId, systemId: null } }]];
    case 'item':
      return [clearGeometry, ['set_math_view', { selectedItemId: target.itemId }]];
  }
}
