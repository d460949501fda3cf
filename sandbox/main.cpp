// tessaly-sandbox — a local service that speaks the app API (development tool, in-memory state that a
// state file may keep across runs).
#include "Passwords.h"
#include "QrImages.h"
#include "Server.h"
#include "Store.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {

void usage() {
    std::fputs("usage: tessaly-sandbox [--port N] [--fault path=kind[:arg]]... [--client-version KIND]\n"
               "                      [--photos-dir D] [--state FILE [--fresh]]\n"
               "  --port N      listen on 127.0.0.1:N (0 or absent: a free port)\n"
               "  --fault P=K   transport fault K on route P (\"*\" for every route); K is one of\n"
               "                close, delay:<ms>, status500, html, empty, code:<n>, badtypes,\n"
               "                stall[:<ms>], drip[:<ms>], oversize[:<MiB>], cut\n"
               "  --client-version KIND  what the version check offers: none (default), optional,\n"
               "                compulsory\n"
               "  --photos-dir D write the demo workers' pick-up QR codes (and refused ones) into folder D\n"
               "  --state FILE  keep the state in FILE across runs (read back at start, written after each\n"
               "                change); without it the state lives in memory only\n"
               "  --fresh       with --state: start from the seed, replacing what FILE held\n"
               "Prints \"tessaly-sandbox listening on 127.0.0.1:<port>\" once it accepts requests.\n",
               stderr);
}

// How to log in as the demo worker, as it stands in the state the sandbox starts with: a kept state may
// hold a password changed since ("tessaly-sandbox: demo worker ..."; scripts/run repeats the line). The
// seed's hash is of "123456" (the sandbox tests log every seed worker in with it), so only a password set
// since costs a key derivation here: on a loaded machine under the sanitizers one takes about a second.
void logDemoLogin() {
    sandbox::Store& store = sandbox::Store::instance();
    sandbox::Store::Lock lock(store);
    const QJsonObject* worker = store.workerByAccount(QStringLiteral("demo"));
    if (!worker)
        std::fputs("tessaly-sandbox: demo worker \"demo\" is not in the kept state; --fresh restores it\n",
                   stderr);
    else if (store.keepsSeedPassword(*worker) ||
             sandbox::passwords::matches(*worker, QStringLiteral("123456")))
        std::fputs("tessaly-sandbox: demo worker \"demo\", password \"123456\"\n", stderr);
    else
        std::fputs(
            "tessaly-sandbox: demo worker \"demo\": its password was changed in the kept state; --fresh "
            "restores \"123456\"\n",
            stderr);
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);

    sandbox::Server server(args);
    int port = 0;
    QString statePath;
    bool fresh = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--port" && i + 1 < args.size()) {
            bool ok = false;
            port = args[++i].toInt(&ok);
            if (!ok || port < 0 || port > 65535) {
                std::fprintf(stderr, "tessaly-sandbox: bad port \"%s\"\n", qPrintable(args[i]));
                return 2;
            }
        } else if (arg == "--fault" && i + 1 < args.size()) {
            const QString faultArg = args[++i];
            const int eq = faultArg.indexOf('=');
            sandbox::Fault fault;
            if (eq <= 0 || !sandbox::Fault::parse(faultArg.mid(eq + 1), &fault)) {
                std::fprintf(stderr, "tessaly-sandbox: bad fault \"%s\"\n", qPrintable(faultArg));
                usage();
                return 2;
            }
            server.setFault(faultArg.left(eq), fault);
        } else if (arg == "--state") {
            if (i + 1 >= args.size() || args[i + 1].isEmpty()) {
                std::fputs("tessaly-sandbox: --state needs a file\n", stderr);
                usage();
                return 2;
            }
            statePath = args[++i];
        } else if (arg == "--fresh") {
            fresh = true;
        } else if (arg == "--client-version") {
            const QString kind = i + 1 < args.size() ? args[++i] : QString();
            if (kind != "none" && kind != "optional" && kind != "compulsory") {
                std::fprintf(stderr, "tessaly-sandbox: bad client version \"%s\"\n", qPrintable(kind));
                usage();
                return 2;
            }
        }
        // Other options belong to the routes (sandbox::Server::arguments()).
    }

    // A sandbox without its seed would serve no data, and with --state would keep that empty state.
    if (const QString seedError = sandbox::Store::instance().seedError(); !seedError.isEmpty()) {
        std::fprintf(stderr, "tessaly-sandbox: seed refused: %s; not starting (no state file written)\n",
                     qPrintable(seedError));
        return 1;
    }

    const int bound = server.bind(port);
    if (bound < 0) {
        std::fprintf(stderr, "tessaly-sandbox: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    sandbox::Store& store = sandbox::Store::instance();
    if (!statePath.isEmpty()) {
        QString report;
        store.useStateFile(statePath, fresh, &report);
        std::fprintf(stderr, "tessaly-sandbox: %s\n", qPrintable(report));
        sandbox::Server::afterEachHandler([] { sandbox::Store::instance().saveIfChanged(); });
    }
    logDemoLogin();
    sandbox::logDemoHints();
    sandbox::writeDemoPhotos();
    std::printf("tessaly-sandbox listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    return server.run() ? 0 : 1;
}
