// Stepping stand-alone tasks (see task_run.h).
#include "game/window/task_run.h"

#include "app/frame.h"
#include "lib/act.h"

void RunTaskToEnd(ACT* task) {
    while (task->m_nFinish != ACT_FINISHED) {
        RunACT(task);
        WaitFrame();
    }
}
