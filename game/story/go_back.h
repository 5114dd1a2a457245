// Going back a little in the scenario: at the start of a run and at every page end the
// state a load would restore (the scene blocks, the backlog, the variables and the page)
// is kept in memory, and a step back restores the one of the page end before the current
// page, so the run starts again from there. Nothing is written to a file.
#pragma once

// Forgets every kept page end and keeps the state of a run starting after page (-1: from
// the first node), the place a step back on the run's first page returns to.
void StartGoBackHistory(int page);
// Keeps the state at the end of page (after its variables were snapshotted).
void RecordPageEnd(int page);
// Restores the state of the page end before the current page (on the first page of the
// run: the run's start) and gives the page to run from; false when nothing is kept.
bool StepBack(int* page);
// Forgets every kept page end, as a fresh process keeps none.
void ClearGoBackHistory();
// Page ends kept, the run's start included (for tests).
int GoBackDepth();
