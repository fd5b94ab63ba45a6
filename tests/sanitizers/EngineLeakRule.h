#pragma once
// Which leaks the leak check at exit takes for the web engine's own (EngineLeaks.cpp): the rule
// alone, on the libraries of a leak's allocation stack, so that it is tested without the engine.

#include <vector>

namespace orrelin::sanitizers {

// Where a frame of an allocation stack lies.
enum class TFrameLibrary { Allocator, Engine, System, Program };

// A leak is the engine's only when the frame right after the allocator's lies in the engine's
// library. A system function between the allocator and the engine (qstrdup, strdup, a Qt
// container) does not make it the engine's: such a function may keep no frame pointer, and then
// the fast unwinder skips the frame of ours that called it, so that our call-back seems to be
// the engine's. The engine's own leaks all have its frame right after the allocator's.
inline bool EnginesLeak(const std::vector<TFrameLibrary>& stack)
{
    for (TFrameLibrary library : stack)
        if (library != TFrameLibrary::Allocator)
            return library == TFrameLibrary::Engine;
    return false;
}

} // namespace orrelin::sanitizers
