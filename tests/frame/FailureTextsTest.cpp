// Tessaly tests — every screen says when its request fails: no answer, a refused envelope, or an answer
// whose values cannot be read (numbers in objects, texts in lists); each shows its failure text and stays.
#include "account/DepositExplainViewController.h"
#include "account/TessalyViewController.h"
#include "account/UserRealName1ViewController.h"
#include "app/FrameProbes.h"
#include "app/QXWebViewController.h"
#include "core/model/QXUser.h"
#include "messages/MyMessageAndRemindTableViewCell.h"
#include "messages/MyMessageAndRemindViewController.h"
#include "messages/MyMessageRemindViewController.h"
#include "messages/NoticeViewController.h"
#include "messages/NoticeWebDetailViewController.h"
#include "orders/DetailTestHelpers.h"
#include "orders/SureGetGoodsViewController.h"
#include "orders/TaskDetailViewController.h"
#include "platform/foundation/Config.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/widgets/TableView.h"
#include "settings/HomeLessionViewController.h"
#include "settings/MyAboutKZViewController.h"
#include "settings/MyMoneyRecordDetailViewController.h"
#include "settings/MyMoneyRecordViewController.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

// Shorthand for the table rows. Each bad-types row starts from an answer the screen would
// otherwise accept and has ScriptedAnswer::badTypes distort it.
ScriptedAnswer badTypes(const QJsonObject& answer) {
    return ScriptedAnswer::badTypes(answer);
}

// kNoAnswer leaves the route without any answer. kRefusedEnvelope does answer, but with code 1 and
// a msg, which is the refused-envelope case.
const ScriptedAnswer kNoAnswer = ScriptedAnswer::dropped();
const ScriptedAnswer kRefusedEnvelope = ScriptedAnswer::json({{"code", 1}, {"msg", "故障注入"}});

// The detail the binding screen loads before its agree button is tapped. The row's failure is
// scripted on center/bindConfirm, not on this route, so this answer must succeed for the screen to
// reach the tap.
const QJsonObject kBindingDetail{{"code", 0},
                                 {"CODE", 0},
                                 {"MSG_DETAIL", QJsonObject{{"ID", "9003"},
                                                            {"TITLE", "团队绑定申请"},
                                                            {"CONTENT", "加入团队"},
                                                            {"TYPE", "2"},
                                                            {"CREATE_TIME", "2026-12-01 08:30:00"},
                                                            {"STATUS", "0"}}}};

// Three messages with IDs "1" to "3". openMessageDelete waits for exactly three loaded entries, so
// the size here must stay in step with it.
QJsonObject messagePage() {
    QJsonArray list;
    for (int id = 1; id <= 3; ++id)
        list.append(QJsonObject{{"ID", QString::number(id)},
                                {"TITLE", QString("消息%1").arg(id)},
                                {"TYPE", 1},
                                {"CREATE_TIME", "2026-12-01 08:30:00"}});
    return {{"code", 0}, {"CODE", 0}, {"MSG_LIST", list}};
}

// A well-formed notice page with one banner and one notice. It is used only through badTypes, for
// the notice-list row.
const QJsonObject kNoticePage{
    {"code", 0},
    {"CAROUSEL_LIST",
     QJsonArray{QJsonObject{{"ID", 1}, {"TITLE", "横幅"}, {"CAROUSEL", "http://127.0.0.1:1/b.jpg"}}}},
    {"NOTIC_LIST", QJsonArray{QJsonObject{{"ID", 15}, {"TITLE", "公告一"}, {"CREATE_TIME", "2026-12-01"}}}}};

// A well-formed money record detail. The bad-types row distorts it; it is never served as it
// stands.
const QJsonObject kRecordDetail{{"code", 0},
                                {"RECORD", QJsonObject{{"TITLE", "订单完成"},
                                                       {"MONEY", 88.5},
                                                       {"DEDUCT_MONEY", "4.005"},
                                                       {"ORDER_CODE", "QX2016001900"},
                                                       {"TRANSACTION_TIME", "2016-05-01 10:00:00"},
                                                       {"REMAINDER", 131072.01}}}};

// A one-entry money record page, distorted by badTypes for the money-records row.
const QJsonObject kMoneyPage{
    {"code", 0},
    {"RECORD_LIST", QJsonArray{QJsonObject{{"ID", 7},
                                           {"MONEY", "-50"},
                                           {"TYPE", 2},
                                           {"TRANSACTION_TIME", "2016-05-01 10:00:00"},
                                           {"REMAINDER", "100"}}}}};

// A help answer with one type holding one question, distorted by badTypes for the help row.
const QJsonObject kHelp{
    {"code", 0},
    {"CODE", 0},
    {"DATA", QJsonArray{QJsonObject{
                 {"TYPE_NAME", "接单"},
                 {"QUESTIONS",
                  QJsonArray{QJsonObject{{"ID", 1}, {"QUESTION", "怎么接单"}, {"ANSWER", "点抢单"}}}}}}}};

// Goods info for order 2077. The pick-up row serves it as it stands so the screen loads before the
// finish button is tapped. The goods row serves it distorted to break the load itself.
const QJsonObject kGoods{{"code", 0},
                         {"flag", 0},
                         {"object", QJsonObject{{"title", "三人沙发配送安装"},
                                                {"orderNo", "TS20261213001"},
                                                {"address", "南京市江宁区仓储路8号"},
                                                {"totalAmount", 2},
                                                {"volume", 2.5},
                                                {"orderId", 2077}}}};

// Chooses which probe checks the failure text: frameprobes::toastShown for Toast, and
// frameprobes::messageShown for Message.
enum class Shows { Toast, Message };

// Fixture that sets the shared user's uid to "1001". It also makes a navigation controller over an
// empty root screen the key window's root, so each screen a row opens has a stack it must stay on
// top of.
class FailureTexts : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        // Every other route answers as a quiet success.
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"RESULT", 0}}));
        QXUser::sharedUser().uid = "1001";
        nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    // Clears the request timeout override the web-page test sets, then resets global state.
    void TearDown() override {
        config::setOverride("net/timeout_ms", QString());
        frameprobes::freshRun();
    }

public:
    // Pushes without animation and returns the same pointer with the caller's type, so a lambda
    // can configure the screen and return it in one expression.
    template <class Screen> Screen* push(Screen* screen) {
        nav->pushViewController(screen, false);
        return screen;
    }

    ScriptedServer server;
    plat::NavigationController* nav = nullptr;
};

// One table case: the route whose answer fails, how to reach the screen that sends it, and the
// failure text the screen must show.
struct Row {
    const char* name;
    const char* route;     // answered with `answer`
    ScriptedAnswer answer; // the failure
    // Opens the screen (and taps what sends the request); gives the screen that must stay usable.
    std::function<plat::ViewController*(FailureTexts&, ScriptedServer&)> open;
    // The exact text the chosen probe must find, and which probe to use.
    QString text;
    Shows shows;
};

// The binding detail route is scripted here because the row's failure sits on bindConfirm. If the
// detail never loads, this returns nullptr, and the loop's ASSERT_NE stops that row.
plat::ViewController* openBinding(FailureTexts&, ScriptedServer& server, plat::NavigationController* nav) {
    server.answerJson("center/userMsgDetail", kBindingDetail);
    auto* detail = new MyMessageRemindViewController;
    detail->setMsgID("9003");
    nav->pushViewController(detail, false);
    if (!waitUntil([&] { return detail->msgDetail().has_value(); }))
        return nullptr;
    frameprobes::tap(detail->agreeBtn());
    return detail;
}

// The delete button sits on a cell, so the wait needs both the three loaded messages and a cell at
// row 0. The dynamic_cast yields null until that cell exists as a MyMessageAndRemindTableViewCell.
plat::ViewController* openMessageDelete(ScriptedServer& server, plat::NavigationController* nav) {
    server.answerJson("center/userMsgs", messagePage());
    auto* centre = new MyMessageAndRemindViewController;
    nav->pushViewController(centre, false);
    auto row = [centre] {
        return dynamic_cast<MyMessageAndRemindTableViewCell*>(
            centre->MyTableView()->cellForRowAtIndexPath(plat::IndexPath::forRow(0, 0)));
    };
    if (!waitUntil([&] { return centre->messageArray().size() == 3 && row(); }))
        return nullptr;
    frameprobes::tap(row()->deleteBtn());
    return centre;
}

TEST_F(FailureTexts, EachRouteSaysItsFailureAndTheScreenStays) {
    // The lambdas capture this, not nav, so each one reads the navigation controller the latest
    // SetUp created, not the one that existed when the lambda was built.
    const auto binding = [this](FailureTexts& f, ScriptedServer& s) { return openBinding(f, s, nav); };
    const auto noticeList = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        return push(new NoticeViewController);
    };
    const auto moneyDetail = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        auto* detail = new MyMoneyRecordDetailViewController;
        detail->setRecordId("8");
        return push(detail);
    };
    const auto realName = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        // Shows the real-name screen from the stack's root screen through showLoginView, and
        // returns the screen it gives back.
        return UserRealName1ViewController::showLoginView(nav->viewControllers().first());
    };
    const auto messageDelete = [this](FailureTexts&, ScriptedServer& s) { return openMessageDelete(s, nav); };
    // The tap must wait until orderNumberLabel has text, which shows the goods answer has loaded.
    // Tapping the finish button is what sends center/raiseGoodsDone.
    const auto pickUp = [this](FailureTexts&, ScriptedServer& s) -> plat::ViewController* {
        s.answerJson("center/getRaiseGoodsInfoByOrderId", kGoods);
        auto* goods = push(new SureGetGoodsViewController);
        goods->setOrderId(2077);
        if (!waitUntil([&] { return !goods->orderNumberLabel()->text().isEmpty(); }))
            return nullptr;
        frameprobes::tap(goods->getGoodsFinishBtn());
        return goods;
    };
    // Only opens the screen, because the row breaks the goods load route itself.
    const auto goods = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        auto* screen = new SureGetGoodsViewController;
        screen->setOrderId(2077);
        return push(screen);
    };
    // Tapping the refund button is what sends center/toRefund.
    const auto refund = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        auto* explain = push(new DepositExplainViewController);
        frameprobes::tap(explain->refundButton());
        return explain;
    };
    // Opens order "2077" in state Order::kStateProvisional.
    const auto orderDetail = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        auto* detail = new TaskDetailViewController;
        detail->setOrderId("2077");
        detail->setOState(Order::kStateProvisional);
        return push(detail);
    };
    const auto messageList = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        return push(new MyMessageAndRemindViewController);
    };

    const auto help = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        return push(new HomeLessionViewController);
    };

    const auto moneyList = [this](FailureTexts&, ScriptedServer&) -> plat::ViewController* {
        return push(new MyMoneyRecordViewController);
    };

    const QString netFailed = "网络访问失败，请重试。";
    // Most routes have rows for no answer, a refused envelope and bad types. The message-delete
    // "no outcome" row answers code 0 but has no RESULT, and it must still show a failure. The
    // real-name row puts texts inside lists, and the state-unreadable row sends STATE as the list
    // [0].
    const QList<Row> rows = {
        // A failed request says so.
        {"binding answer, no answer", "center/bindConfirm", kNoAnswer, binding, netFailed, Shows::Message},
        {"binding answer, refused envelope", "center/bindConfirm", kRefusedEnvelope, binding, netFailed,
         Shows::Message},
        {"notice list, no answer", "platform/getNoticeList", kNoAnswer, noticeList, "加载失败", Shows::Toast},
        {"notice list, refused envelope", "platform/getNoticeList", kRefusedEnvelope, noticeList, "加载失败",
         Shows::Toast},
        {"money record detail, no answer", "center/getRecordDetail", kNoAnswer, moneyDetail, "加载失败",
         Shows::Toast},
        {"money record detail, refused envelope", "center/getRecordDetail", kRefusedEnvelope, moneyDetail,
         "加载失败", Shows::Toast},
        {"real-name pre-fill, no answer", "login/getWorkerAuth", kNoAnswer, realName,
         "认证资料获取失败，请重新填写", Shows::Message},
        {"real-name pre-fill, refused envelope", "login/getWorkerAuth", kRefusedEnvelope, realName,
         "认证资料获取失败，请重新填写", Shows::Message},
        {"message delete, no answer", "center/deleteUserMsg", kNoAnswer, messageDelete, netFailed,
         Shows::Message},
        {"message delete, no outcome", "center/deleteUserMsg", ScriptedAnswer::json({{"code", 0}}),
         messageDelete, "删除失败", Shows::Message},
        // An answer whose values cannot be read is a failure, not an outcome or a blank page.
        {"binding answer, bad types", "center/bindConfirm",
         badTypes({{"code", 0}, {"flag", 1}, {"message", "已同意"}}), binding, netFailed, Shows::Message},
        {"notice list, bad types", "platform/getNoticeList", badTypes(kNoticePage), noticeList, "加载失败",
         Shows::Toast},
        {"money record detail, bad types", "center/getRecordDetail", badTypes(kRecordDetail), moneyDetail,
         "加载失败", Shows::Toast},
        {"real-name pre-fill, bad types", "login/getWorkerAuth",
         ScriptedAnswer::json(
             {{"code", 0}, {"CODE", 0}, {"AUTOYM", QJsonArray{"王建国"}}, {"CARD_ID", QJsonArray{"1"}}}),
         realName, "认证资料获取失败，请重新填写", Shows::Message},
        {"message delete, bad types", "center/deleteUserMsg", badTypes({{"code", 0}, {"RESULT", 0}}),
         messageDelete, "删除失败", Shows::Message},
        {"pick-up confirmation, bad types", "center/raiseGoodsDone",
         badTypes({{"code", 0}, {"flag", 0}, {"message", "提货成功"}}), pickUp, "提交失败", Shows::Toast},
        {"goods, bad types", "center/getRaiseGoodsInfoByOrderId", badTypes(kGoods), goods, "提交失败",
         Shows::Toast},
        {"refund, bad types", "center/toRefund", badTypes({{"code", 0}, {"RESULT", 1}}), refund,
         "申请失败，请检查网络后重试", Shows::Toast},
        {"order detail, bad types", "center/orderDetails", badTypes(detailtest::detailAnswer("2077", 0, 0)),
         orderDetail, "加载失败", Shows::Toast},
        {"order detail, state unreadable", "center/orderDetails",
         ScriptedAnswer::json(
             {{"code", 0}, {"ORDER", QJsonObject{{"ID", "2077"}, {"STATE", QJsonArray{0}}}}}),
         orderDetail, "加载失败", Shows::Toast},
        {"money records, bad types", "center/getMoneyRecords", badTypes(kMoneyPage), moneyList,
         "加载失败，请重试", Shows::Toast},
        {"help, bad types", "center/getHelp", badTypes(kHelp), help, "获取失败", Shows::Toast},
        {"message list, bad types", "center/userMsgs", badTypes(messagePage()), messageList, netFailed,
         Shows::Message},
    };
    // TearDown followed by SetUp gives each row a fresh run and navigation stack. server is a
    // member and keeps its script between rows, so clearScript and a new fallback remove the
    // previous row's answer. The row's own answer is set before open so the first request already
    // meets it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        server.clearScript();
        server.setFallback(ScriptedAnswer::json({{"code", 0}, {"CODE", 0}, {"RESULT", 0}}));
        server.answer(row.route, row.answer);
        plat::ViewController* screen = row.open(*this, server);
        ASSERT_NE(screen, nullptr);
        // Waits up to machineTime(5000) for the text, using the probe the row names.
        const bool shown = waitUntil(
            [&] {
                return row.shows == Shows::Toast ? frameprobes::toastShown(row.text)
                                                 : frameprobes::messageShown(row.text);
            },
            testsupport::machineTime(5000));
        EXPECT_TRUE(shown) << row.text.toStdString();
        // The screen stays where it was, on top of its stack.
        ASSERT_NE(screen->navigationController(), nullptr);
        EXPECT_EQ(screen->navigationController()->topViewController(), screen);
    }
}

// The web pages end within the whole-request limit: a page whose server sends its headers and then nothing,
// or no answer at all, says "加载失败" and takes its loading overlay away.
TEST_F(FailureTexts, WebPagesEndWithinTheRequestLimit) {
    // A web screen, the route whose answer is broken, and a check that is true while that screen's
    // loading indicator is still up.
    struct Page {
        const char* name;
        const char* route;
        std::function<plat::ViewController*(FailureTexts&)> open;
        // Whether the screen's own loading view is still up.
        std::function<bool(plat::ViewController*)> loading;
    };
    // Searches the overlays returned by overlaysOn(nullptr) for "加载中..." as either the label or
    // the details text. The in-app browser and the notice page use it.
    const auto hudUp = [](plat::ViewController*) {
        for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn(nullptr))
            if (o->labelText() == "加载中..." || o->detailsText() == "加载中...")
                return true;
        return false;
    };
    // True while the screen's view has a child widget named "loadingView". The about page and the
    // agreement page use it.
    const auto loadingView = [](plat::ViewController* screen) {
        return !screen->view()->findChildren<QWidget*>("loadingView").isEmpty();
    };
    const QList<Page> pages = {
        {"in-app browser", "finance",
         [](FailureTexts& f) -> plat::ViewController* {
             auto* browser = new QXWebViewController;
             browser->setWebUrl(f.server.baseUrl() + "finance");
             return f.push(browser);
         },
         hudUp},
        {"notice page", "platform/toPlatform",
         [](FailureTexts& f) -> plat::ViewController* {
             auto* page = new NoticeWebDetailViewController;
             page->setNId("15");
             return f.push(page);
         },
         hudUp},
        {"about page", "common/getAbout",
         [](FailureTexts& f) -> plat::ViewController* { return f.push(new MyAboutKZViewController); },
         loadingView},
        {"registration agreement", "common/getRegisterProtocol",
         [](FailureTexts& f) -> plat::ViewController* { return f.push(new TessalyViewController); },
         loadingView},
    };
    struct Fault {
        const char* name;
        ScriptedAnswer answer;
    };
    // Each page is tried with a stalled answer and with no answer at all, so the two loops run
    // eight cases.
    const QList<Fault> faults = {{"stalled", ScriptedAnswer::stalled()},
                                 {"no answer", ScriptedAnswer::dropped()}};
    for (const Page& page : pages) {
        for (const Fault& fault : faults) {
            SCOPED_TRACE(std::string(page.name) + ", " + fault.name);
            TearDown();
            SetUp();
            // The timeout is set to 1500 after SetUp, and TearDown clears it again with an empty
            // QString.
            config::setOverride("net/timeout_ms", "1500");
            server.answer(page.route, fault.answer);
            plat::ViewController* screen = page.open(*this);
            // Far below the stall, which lasts until the client leaves.
            EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("加载失败"); },
                                  testsupport::machineTime(5000)));
            // After the failure toast, the loading indicator must go within machineTime(2000), and
            // the page must still be on top of the stack.
            EXPECT_TRUE(waitUntil([&] { return !page.loading(screen); }, testsupport::machineTime(2000)));
            EXPECT_EQ(nav->topViewController(), screen);
        }
    }
}

} // namespace
