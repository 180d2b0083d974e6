// Where the painter's thread lets a waiting pass have the canvas even when
// it plots nothing: in its key queries, so at least once a frame.
#pragma once

// Hands the canvas this thread holds to the pass that asked for it, if one
// did; the thread takes it back at its next plot or clear.
void offerCanvas();
