// At start-up: a copy back that an earlier program was killed during is finished.
#include "ui/FlipDlg.h"

#include "engine/TempFileHold.h"
#include "engine/TransformSupport.h"

void CFlipDlg::RecoverInterruptedCopy() { ReportPendingCopy(*this, TempFileHold::FinishLeftCopy()); }
