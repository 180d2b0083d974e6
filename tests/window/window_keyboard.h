// Whether the keys typed now reach a window: it has the input focus, or the
// focus is PointerRoot (no window manager, as Wine leaves it) and the
// pointer is in the window.
#pragma once

#include "x_session.h"

namespace xsession {

bool receivesKeys(Display* display, Window window);
// Fails (returns false) if the window does not receive the keys in time.
bool waitForKeyboard(Display* display, Window window, Milliseconds timeout = patience);

} // namespace xsession
