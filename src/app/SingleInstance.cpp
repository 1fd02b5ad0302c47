// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace corvane {

namespace {

constexpr int kConnectMs = 1000;
// The running one answers before it opens anything: a few seconds are
// only for a machine under load.
constexpr int kAnswerMs = 5000;
// A path of PATH_MAX bytes, each percent-encoded, and the word before it.
constexpr qint64 kMaxLine = 3 * 4096 + 16;

const QByteArray kRaise = "raise";
const QByteArray kOpen = "open ";

QByteArray ReplyWord(SingleInstance::Reply reply)
{
    switch (reply) {
    case SingleInstance::Reply::Opened:
        return "opened";
    case SingleInstance::Reply::Raised:
        return "raised";
    case SingleInstance::Reply::Refused:
        break;
    }
    return "refused";
}

// The request's path, or a null one when the line is not a request we
// make: the line comes from outside, so nothing of it is more than a name.
QString RequestedFile(const QByteArray &line, bool *raise)
{
    *raise = line == kRaise;
    if (*raise || !line.startsWith(kOpen))
        return QString();
    const QByteArray bytes = QByteArray::fromPercentEncoding(line.mid(kOpen.size()));
    if (bytes.isEmpty() || bytes.contains('\0'))
        return QString();
    const QString path = QFile::decodeName(bytes);
    return QDir::isAbsolutePath(path) ? path : QString();
}

} // namespace

QString SingleInstance::SocketPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("corvane.socket"));
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath))
{
}

SingleInstance::~SingleInstance()
{
    // Removes the socket file, so that the next start finds nobody.
    if (m_server)
        m_server->close();
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

QString SingleInstance::RefusedText(const QString &file)
{
    return QStringLiteral("corvane: the running Corvane did not open %1: one of its windows "
                          "waits for an answer there.")
        .arg(file);
}

SingleInstance::HandOver SingleInstance::handOver(const QString &file)
{
    // Two starts at once must not both find nobody and take each other's
    // socket away.
    QLockFile lock(m_socketPath + QStringLiteral(".lock"));
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(kConnectMs + kAnswerMs);

    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kConnectMs)) {
        const bool stale = socket.error() == QLocalSocket::ConnectionRefusedError;
        if (!stale && socket.error() != QLocalSocket::ServerNotFoundError)
            return HandOver::Silent;
        // Without the lock another start may be about to listen: leave its
        // socket alone and run on our own.
        if (locked)
            listen();
        return HandOver::NoneThere;
    }
    const QByteArray request =
        file.isEmpty()
            ? kRaise
            : kOpen + QFile::encodeName(QFileInfo(file).absoluteFilePath()).toPercentEncoding();
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(kAnswerMs))
        return HandOver::Silent;
    QElapsedTimer waited;
    waited.start();
    while (!socket.canReadLine() && socket.bytesAvailable() < kMaxLine) {
        const qint64 left = kAnswerMs - waited.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return HandOver::Silent;
    }
    const QByteArray answer = socket.readLine(kMaxLine).trimmed();
    if (answer == ReplyWord(Reply::Opened) || answer == ReplyWord(Reply::Raised))
        return HandOver::Done;
    if (answer == ReplyWord(Reply::Refused))
        return HandOver::Refused;
    return HandOver::Silent;
}

bool SingleInstance::listen()
{
    // Only reached when nothing answered on the socket: what is there was
    // left by a run that was killed.
    QLocalServer::removeServer(m_socketPath);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_socketPath)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A caller that says nothing is not waited for.
    QTimer::singleShot(kAnswerMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() >= kMaxLine)
                socket->abort();
            return;
        }
        QByteArray line = socket->readLine(kMaxLine);
        line.chop(1);
        bool raise = false;
        const QString file = RequestedFile(line, &raise);
        Reply reply = Reply::Refused;
        if ((raise || !file.isEmpty()) && m_receiver)
            reply = m_receiver(file);
        socket->write(ReplyWord(reply) + '\n');
        socket->disconnectFromServer();
    });
}

} // namespace corvane
