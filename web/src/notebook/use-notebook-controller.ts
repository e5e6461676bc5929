// The notebook controller as a React hook: one controller for the page,
// listening to service events and to the shell's close request.
import { useEffect, useState, useSyncExternalStore } from 'react';
import { invokeCommand, listenCloseRequested, listenProgress } from '../bridge';
import { NotebookController } from './controller/controller';

export function useNotebookController(): NotebookController {
  const [controller] = useState(() => new NotebookController({ invoke: invokeCommand }));
  useSyncExternalStore(controller.subscribe, controller.getVersion, controller.getVersion);

  useEffect(() => {
    let live = true;
    const stops: (() => void)[] = [];
    const keep = (stop: () => void) => (live ? stops.push(stop) : stop());
    void listenProgress((event) => controller.handleEvent(event)).then(keep);
    void listenCloseRequested(() => {
      void controller.closeRequested(() => invokeCommand('finish_close'));
    }).then(keep);
    void controller.start();
    return () => {
      live = false;
      for (const stop of stops) stop();
    };
  }, [controller]);

  return controller;
}
