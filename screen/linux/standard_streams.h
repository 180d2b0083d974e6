// The standard streams of a process started without them, or with a
// standard error that nobody reads. A closed descriptor 0-2 is taken by the
// next file opened, the display's connection among them, and a message for
// the user would then be written into that; and a message written to a pipe
// whose reader has gone would end the process by SIGPIPE rather than with
// the status that says why it ended.
#pragma once

// Opens whichever of descriptors 0-2 is closed on /dev/null, and makes a
// write to a broken pipe or socket fail instead of raising SIGPIPE. Called
// first, before anything is opened and before any other thread starts.
void settleStandardStreams();
