// The native file's one failure report: every writer and reader of a model file that fails
// leaves this line in the debug log and answers 0; the message to the user is the caller's.
#pragma once

void kglFFErrorReport();
