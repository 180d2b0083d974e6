// The keyboard of the compositor's first seat, taken while the seat has one.
#pragma once

struct WaylandWindow;

// Listens to window.seat, just bound.
void listenToSeat(WaylandWindow& window);
