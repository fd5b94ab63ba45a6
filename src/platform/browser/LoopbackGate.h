#pragma once
// A listening socket on the loopback address that lets in only connections made by this very
// process (LoopbackPeer.h). Any program of any account may connect to it, as often and as fast
// as it likes: such a connection is reset as soon as the kernel names its owner, before a byte
// of it is read, at the cost of one question to the kernel. Connections are taken a batch at a
// time, so that the thread's other work goes on between batches however many of them come.

#include "platform/browser/LoopbackPeer.h"

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace web {

class TLoopbackGate final : public QObject {
public:
    // Connections waiting to be taken. Those of other programs are reset as fast as they are
    // taken; when they come faster, the kernel makes their makers wait before they connect again,
    // and no connection of this process waits behind more than this many of theirs.
    static constexpr int kBacklog = 128;

    // `admit` takes the descriptor of each connection let in; it is called on the gate's thread.
    using Admit = std::function<void(qintptr descriptor)>;
    TLoopbackGate(Admit admit, QObject* parent);
    ~TLoopbackGate() override;

    // Listens at 127.0.0.1 on a port the system picks, or takes over `listening`, a socket already
    // listening there (the gate's to close, also when it cannot take it); the port, 0 when none
    // could be had.
    quint16 Listen(int listening = -1);

private:
    void TakeConnections();

    Admit admit_;
    int listener_ = -1;
    R_Endpoint local_;
    QSocketNotifier* notifier_ = nullptr;  // a child of this
    TSocketOwners owners_;
};

}  // namespace web
