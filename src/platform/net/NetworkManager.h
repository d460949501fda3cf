// Tessaly worker client — a network manager that ends before the application object goes.
#pragma once

#include <QNetworkAccessManager>

namespace plat {

// Qt's network manager runs its HTTP exchanges on a thread of its own. That thread delivers its events
// through the application object; one still running while the application object is destroyed calls
// into a dead object. A NetworkManager ends when the application quits (aboutToQuit), and at the latest
// when the application object starts to go (a process that never ran its event loop, a test program; see
// runBeforeApplicationEnds), whoever owns it and whenever that owner goes. Ending drops the open replies
// without their finished signal (no completion runs while the process exits) and ends the HTTP thread;
// the manager itself stays with its owner, and what it is asked for afterwards fails at once, on no
// thread.
class NetworkManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    // Ends this manager now (see above); done for every manager when the application quits.
    void end();
    bool hasEnded() const { return ended_; }

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    bool ended_ = false;
};

} // namespace plat
