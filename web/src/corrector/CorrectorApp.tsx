// The corrector interface, loaded when the back end names it.
import CorrectorRoot from './CorrectorRoot';

export default function CorrectorApp() {
  return <CorrectorRoot />;
}
