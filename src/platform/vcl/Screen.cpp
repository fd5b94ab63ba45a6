/*
 * Keeps a single process-wide pointer to the installed screen, which it does not own; each scope
 * puts back what it replaced, so scopes must end in the reverse order of their start.
 */
#include "platform/vcl/Screen.h"

#include <atomic>
#include <stdexcept>

namespace vcl {

namespace {

std::atomic<const TScreenGeometry*> g_screen{nullptr};

} // namespace

const TScreenGeometry& Screen()
{
    const TScreenGeometry* screen = g_screen.load();
    if (!screen)
        throw std::logic_error("no screen is installed to place a window on");
    return *screen;
}

const TScreenGeometry* InstalledScreen() noexcept
{
    return g_screen.load();
}

TScreenScope::TScreenScope(const TScreenGeometry& screen) : previous_(g_screen.exchange(&screen)) {}

TScreenScope::~TScreenScope()
{
    g_screen.store(previous_);
}

} // namespace vcl
