#pragma once
// The application's exception display: the one place where an exception that escapes an event
// handler is shown, in an error box with its message, after which the program goes on. Qt does
// not let exceptions cross its event loop, so every handler runs inside RunGuarded (slots are
// connected through Guarded) and the application object catches what is left (application.h).

#include <exception>
#include <functional>
#include <string>
#include <utility>

// An error box captioned with the application title, showing the message unchanged.
void ShowExceptionMessage(const std::string& message);
void ShowException(const std::exception& error);

// Runs `handler`; an exception is shown and false returned. Anything thrown that is not an
// exception object is shown with an empty message.
bool RunGuarded(const std::function<void()>& handler);

// A slot without arguments that runs `handler` through RunGuarded; a signal's arguments are
// dropped (capture what the handler needs, or write the lambda with RunGuarded inside).
template <class F>
auto Guarded(F handler) {
  return [handler = std::move(handler)]() { RunGuarded(handler); };
}

// Guarded around a handler member of `owner`.
template <class Owner>
auto Guarded(Owner* owner, void (Owner::*handler)()) {
  return Guarded([owner, handler] { (owner->*handler)(); });
}
