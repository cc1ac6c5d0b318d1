// Stop and continue: the run's mode back after a continue, in the
// foreground only.
#pragma once

// After the process was stopped and continued: the run's mode again. From
// the background this stops the process (SIGTTOU) until it is brought to the
// foreground, where the mode then goes on.
void ReapplyInputModeAfterContinue();
