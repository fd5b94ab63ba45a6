#pragma once
// Where the program's code meets Qt's (a command chosen by the user, a slot, an event handler, a
// timer), an exception stops: Qt's own frames are not written to be unwound, and the event in
// flight would leak. The program's code is run through Guarded there, which shows what it throws
// as the class library shows an exception that reaches its message loop; the application
// object's guard around every event stays as the last one.

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vcl {

// Shows the exception being handled (call it inside a catch block): a std::exception as
// ShowException shows it, anything else with a general message. It never throws, and it asks
// one question at a time: a failure while telling the user, an exception raised by an event
// handled while the box is up, or one on a thread that shows no windows is written to the error
// output instead.
void HandleException() noexcept;

// Runs `work`; what it throws is shown by HandleException and goes no further. Returns whether
// `work` ran to its end.
template <class Work>
bool Guarded(Work&& work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (...) {
        HandleException();
        return false;
    }
}

namespace detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool InvocableWithPrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// Calls `f` with the longest leading part of `args` it accepts, as Qt calls a slot that takes
// fewer arguments than its signal gives.
template <std::size_t N, class F, class Tuple>
void CallWithLeading(F& f, Tuple&& args)
{
    if constexpr (InvocableWithPrefix<F, std::remove_reference_t<Tuple>>(std::make_index_sequence<N>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            f(std::get<I>(std::forward<Tuple>(args))...);
        }(std::make_index_sequence<N>{});
    } else {
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
        if constexpr (N > 0)
            CallWithLeading<N - 1>(f, std::forward<Tuple>(args));
    }
}

} // namespace detail

// A slot for QObject::connect that runs `slot` through Guarded:
//   connect(button, &QPushButton::clicked, this, vcl::GuardedSlot([this] { Apply(); }));
// Like a slot connected directly, it may take fewer arguments than the signal gives.
template <class Slot>
auto GuardedSlot(Slot slot)
{
    return [slot = std::move(slot)](auto&&... args) mutable noexcept {
        Guarded([&] {
            detail::CallWithLeading<sizeof...(args)>(slot, std::forward_as_tuple(std::forward<decltype(args)>(args)...));
        });
    };
}

} // namespace vcl
