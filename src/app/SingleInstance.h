// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace corvane {

// One Corvane per user: a later start hands its file (or a request to be
// shown) to the one already running over a local socket in the user's
// runtime folder, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Reply { Opened, Raised, Refused };
    enum class HandOver {
        Done,     // the running Corvane took it
        Refused,  // it runs, but cannot take a file now
        Silent,   // something holds the socket and does not answer
        NoneThere // nobody runs: this one listens now, where it could
    };

    // A file to open, or an empty path for "show yourself". Called on the
    // running Corvane, with an absolute path checked to name no option.
    using Receiver = std::function<Reply(const QString &file)>;

    // The socket of this user's Corvane.
    static QString SocketPath();

    explicit SingleInstance(QString socketPath = SocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands the file (empty: only a raise) to the Corvane that answers on
    // the socket; when nothing answers, a socket left by a killed run is
    // taken over and this one listens on it. A relative file is taken as
    // seen from the current folder.
    HandOver handOver(const QString &file);
    bool listening() const;
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    // What a later start prints when the running one refused its file.
    static QString RefusedText(const QString &file);

private:
    bool listen();
    void serve(QLocalSocket *socket);

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    Receiver m_receiver;
};

} // namespace corvane
