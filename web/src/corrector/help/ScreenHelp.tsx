// A screen's help button: the articles that name the screen give its help,
// opened over the screen with only the steps listed for it.
import { useState } from 'react';
import { Dialog } from '../../frame/Dialog';
import { MarkedTextView } from '../../math/MathText';
import words from '../../texts/corrector-words';
import { Button } from '../../ui/button';
import type { Invoke } from '../../bridge';
import type { Destination } from '../place';
import { useShell } from '../shell';
import type { HelpArticle, HelpScreen } from './article';
import { StepsView, stepsFor } from './ArticleBody';
import type { HelpContent } from './content-check';
import { helpContent } from './help-content';
import { countOpened } from './HelpScreen';
import './help.css';

// The first article, in the subjects' order, that gives help on the screen.
export function screenArticle(content: HelpContent, screen: HelpScreen): { article: HelpArticle; steps: number[] } | null {
  for (const article of content.articles) {
    const listed = article.screens.find((entry) => entry.screen === screen);
    if (listed) return { article, steps: listed.steps };
  }
  return null;
}

export interface ScreenHelpProps {
  screen: HelpScreen;
  invoke: Invoke;
  // Opens the whole article in the help.
  onOpenHelp(destination: Destination): void;
}

// Takes what it needs as props: the sign-in screen stands before the shell's
// screens and offers it too.
export function ScreenHelp({ screen, invoke, onOpenHelp }: ScreenHelpProps) {
  const w = words.helpWords;
  const [open, setOpen] = useState(false);
  const [all, setAll] = useState(false);
  const found = screenArticle(helpContent(), screen);
  if (!found) return null;
  const { article, steps } = found;
  const show = () => {
    setAll(false);
    setOpen(true);
    countOpened(invoke, article.id, 'pergunta');
  };
  return (
    <>
      <Button variant="ghost" size="sm" className="cx-screen-help" onClick={show}>
        {w.onThisScreenButton}
      </Button>
      <Dialog
        open={open}
        onOpenChange={setOpen}
        title={w.onThisScreen}
        description={<MarkedTextView text={article.title} />}
        footer={
          <>
            {all ? null : (
              <Button variant="outline" onClick={() => setAll(true)}>
                {w.seeAllSteps}
              </Button>
            )}
            <Button
              variant="outline"
              onClick={() => {
                setOpen(false);
                onOpenHelp({ screen: 'help', subject: article.subject, article: article.id });
              }}
            >
              {w.openAllHelp}
            </Button>
          </>
        }
      >
        <p className="cx-help-sample">{w.sample}</p>
        <StepsView steps={all ? stepsFor(article, null) : stepsFor(article, steps)} />
      </Dialog>
    </>
  );
}

// A screen's help button inside the shell's screens.
export function HelpOnThisScreen({ screen }: { screen: HelpScreen }) {
  const { invoke, go_to } = useShell();
  return <ScreenHelp screen={screen} invoke={invoke} onOpenHelp={(destination) => go_to(destination)} />;
}
