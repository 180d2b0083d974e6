// The painter's thread in the build with threads: a worker whose loop runs
// on while the page's own timer makes the passes, so reading a key is all
// it does here.
#include "page_screen.h"
#include "platform.h"

bool isKeyHeld(int scancode) { return readHeldKey(pageScreen.keyHeld, scancode); }
