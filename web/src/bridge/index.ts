export {
  invokeCommand,
  listenProgress,
  listenCloseRequested,
  listenCopyOpened,
  inShell,
  withoutBridge,
  PROGRESS_EVENT,
  CLOSE_REQUESTED_EVENT,
  COPY_OPENED_EVENT,
  setTransportForTesting,
} from './commands';
export type { CopyOpened, ShellEvent, Unlisten } from './commands';
export type { BridgeTransport, InjectedBridge } from './transport';
export { sendCall } from './command-map';
export type { DraftVersionEntry, NotebookListSummary, PreviewAnswer, ServiceAnswer, StartupStatus } from './command-map';
export type {
  CommandAnswer,
  CommandArgs,
  CommandCall,
  CommandName,
  EditName,
  EditPayload,
  Invoke,
  ViewEditName,
  ViewPatch,
} from './command-map';
