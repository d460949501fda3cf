// Tessaly tests — without the cipher plugin no password (nor a payment password) leaves the device and the
// worker hears why; without the code reader the scanner says that codes cannot be read. Each run starts a
// fresh process, where neither plugin has been looked for yet.
#include "account/MyAccountChangePasswordViewController.h"
#include "account/RegisterProbes.h"
#include "account/UserFindPwd3ViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRegister3ViewController.h"
#include "app/QRCodeReaderView.h"
#include "core/model/QXUser.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/ui/Label.h"
#include "support/Wait.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace registerprobes;

// Runs one death test whose body, in a child process, hides both plugins and then drives five
// password screens and the code scanner. Each case rebuilds a navigation stack, seeds the shared
// user and runs its submit lambda. It then expects the cipher message held here, no request at the
// scripted server and no stored password. The cases share the scripted server and the nav pointer,
// which the lambdas read by reference. The child's exit code carries the outcome back to the
// parent test.
const QString kNoCipher = QStringLiteral("无法加密密码，请重新安装应用后重试");

void passwordsAreNeverSentWithoutTheCipher() {
    // Plugin lookup searches only this one path, so the cipher and code reader plugins cannot be
    // found there.
    plat::PluginLoader::resetForTesting({QStringLiteral("/nonexistent")});
    frameprobes::freshRun();
    testsupport::ScriptedServer server;
    server.useAsApiBase();
    // Every endpoint would answer success, so a request that slipped out would be counted rather
    // than stall; each case expects a count of zero.
    server.setFallback(result(0));
    // Captured by reference in every lambda and assigned per case just before submit runs, so each
    // lambda pushes onto that case's fresh stack.
    plat::NavigationController* nav = nullptr;

    struct Case {
        const char* name;
        std::function<void()> submit; // opens the screen, types and taps
    };
    const std::vector<Case> cases = {
        {"login",
         [&] {
             auto* login = new UserLoginViewController;
             nav->pushViewController(login, false);
             login->uidField()->setText("demo");
             login->pwdField()->setText("abc123");
             tapNamed(login, "loginButton");
         }},
        {"registration",
         [&] {
             auto* step = new UserRegister3ViewController;
             nav->pushViewController(step, false);
             typeInto(step, "nameField", "wang_01");
             typeInto(step, "pwd1Field", "abc123");
             typeInto(step, "pwd2Field", "abc123");
             tapNamed(step, "nextButton");
         }},
        {"password recovery",
         [&] {
             auto* step = new UserFindPwd3ViewController;
             step->setPhoneIdentifier("5678");
             nav->pushViewController(step, false);
             typeInto(step, "pwd1Field", "new222");
             typeInto(step, "pwd2Field", "new222");
             tapNamed(step, "submitButton");
         }},
        {"password change",
         [&] {
             auto* change = new MyAccountChangePasswordViewController;
             nav->pushViewController(change, false);
             change->cOldPasswordTextfield()->setText("old111");
             change->cNewPasswordTextfield()->setText("new222");
             change->cConfirmPasswordTextfield()->setText("new222");
             tapNamed(change, "confirmButton");
         }},
        {"deposit payment",
         [&] {
             auto* pay = new UserRealDepositViewController;
             pay->setWorkerId("1001");
             pay->setMoney("300.00");
             nav->pushViewController(pay, false);
             pay->pwdTextField()->setText("pay123");
             tapNamed(pay, "okBtn");
         }},
    };
    // encrypt3DES returns an empty string when the plugin is absent; a non-empty result means the
    // plugin was not hidden and the cases below would test nothing.
    EXPECT_TRUE(ThreeDES::encrypt3DES("abc123").isEmpty()) << "the cipher plugin is found after all";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        nav = new plat::NavigationController(new Root);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        QXUser::sharedUser().uid = "1001";
        QXUser::sharedUser().phone = "13912345678";
        c.submit();
        // The message must appear within the wait; the screen is left as it is.
        EXPECT_TRUE(testsupport::waitUntil([] { return frameprobes::messageShown(kNoCipher); },
                                           testsupport::machineTime(3000)));
        // Extra time for a late request to reach the server before the count is read.
        testsupport::spin(100);
        EXPECT_EQ(server.requestCount(), 0) << "nothing is sent";
        EXPECT_TRUE(plat::UserDefaults::standard().stringValue("userpwd").isEmpty());
    }

    // The scanner's square says that no code can be read, camera or not.
    QRCodeReaderView reader(QRect(0, 0, 320, 568));
    // An ASSERT here returns only from this helper function; the failure is still recorded and
    // turns into exit code 1.
    ASSERT_NE(reader.statusLabel(), nullptr);
    EXPECT_TRUE(reader.statusLabel()->text().startsWith(QStringLiteral("无法识别条码和二维码")))
        << reader.statusLabel()->text().toStdString();
    EXPECT_FALSE(reader.statusLabel()->isHidden());
    frameprobes::freshRun();
}

TEST(MissingPluginsDeathTest, PasswordsAreNotSentAndTheScannerSaysCodesCannotBeRead) {
    // The threadsafe style re-executes the test binary for the child, so the child starts without
    // any plugin having been looked up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failures inside a death-test child do not reach the parent, so the child reports them
    // through its exit code via _Exit. stderr is flushed first because _Exit skips normal cleanup.
    // The empty pattern accepts any stderr output.
    EXPECT_EXIT(
        {
            passwordsAreNeverSentWithoutTheCipher();
            std::fflush(stderr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
