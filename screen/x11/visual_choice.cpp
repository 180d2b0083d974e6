#include "visual_choice.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace {

bool eightBitChannels(const VisualOffer& v) {
    return v.redMask == 0xFF0000 && v.greenMask == 0xFF00 && v.blueMask == 0xFF;
}

bool convertible(const VisualOffer& v) {
    const bool rgb565 = v.depth == 16 && v.redMask == 0xF800 && v.greenMask == 0x7E0 && v.blueMask == 0x1F;
    const bool rgb555 = v.depth == 15 && v.redMask == 0x7C00 && v.greenMask == 0x3E0 && v.blueMask == 0x1F;
    return rgb565 || rgb555;
}

// Lower is better; none for a visual that cannot show the canvas.
std::optional<int> rank(const VisualOffer& v, int defaultDepth) {
    if (!v.trueColor) return std::nullopt;
    const bool eightBits = eightBitChannels(v) && (v.depth == 24 || v.depth == 32);
    // A visual of the screen's own depth first: a deeper one cannot show
    // more than the screen, and the server must compose it onto the screen.
    if (v.depth == defaultDepth && (eightBits || convertible(v))) return 0;
    if (eightBits) return v.depth == 24 ? 1 : 2; // a 32-bit visual's top byte may be taken as alpha
    return std::nullopt;
}

} // namespace

std::optional<unsigned long> chooseVisual(std::span<const VisualOffer> offers, int defaultDepth) {
    std::optional<unsigned long> best;
    int bestRank = 0;
    for (const VisualOffer& offer : offers) {
        const auto r = rank(offer, defaultDepth);
        if (r && (!best || *r < bestRank)) {
            best = offer.id;
            bestRank = *r;
        }
    }
    return best;
}

VisualChoice chooseVisualOn(Display* display, int screen) {
    XVisualInfo wanted{};
    wanted.screen = screen;
    int count = 0;
    XVisualInfo* listed = XGetVisualInfo(display, VisualScreenMask, &wanted, &count);
    std::vector<VisualOffer> offers;
    offers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        offers.push_back({listed[i].visualid, listed[i].c_class == TrueColor, listed[i].depth, listed[i].red_mask,
                          listed[i].green_mask, listed[i].blue_mask});
    if (listed != nullptr) XFree(listed);
    // The default visual first, so that it wins a tie: a window of another
    // visual is a little more work for the server.
    const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(display, screen));
    std::stable_partition(offers.begin(), offers.end(),
                          [defaultId](const VisualOffer& v) { return v.id == defaultId; });
    const int depth = DefaultDepth(display, screen);
    if (const auto id = chooseVisual(offers, depth)) return {*id, {}};
    return {0, "the screen has depth " + std::to_string(depth) +
                   " and no TrueColor visual that can show the canvas's 8-bit colour channels"};
}
