#pragma once
// The class library's common base and its notify event: a handler shared by several menu items,
// actions or lists learns which one fired from the sender, by identity or by a cast.

#include <functional>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

} // namespace vcl
