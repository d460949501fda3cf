// Tessaly tests — QXHelper's input rules, vocabulary tables, answer readers and form-data text.
#include "core/util/QXHelper.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// expected is the verdict the rule must give for text.
struct RuleCase {
    const char* name;
    QString text;
    bool expected;
};

// Takes any free validator with the QXHelper rule signature and checks each case under its own
// trace, printing the text on failure.
void checkRule(bool (*rule)(const QString&), std::initializer_list<RuleCase> cases) {
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rule(c.text), c.expected) << c.text.toStdString();
    }
}

// Accepted numbers are exactly 11 ASCII digits starting with "1", with 3, 4 or 7 accepted as the
// second digit. Nothing is trimmed, so surrounding whitespace fails, and full-width digits are
// rejected.
TEST(QXHelperRules, MobileNumbers) {
    checkRule(QXHelper::DetermineWhetherCorrectMobileNumber,
              {{"138", "13812345678", true},
               {"177", "17712345678", true},
               {"145", "14512345678", true},
               {"1349", "13491234567", true},
               {"128", "12812345678", false},
               {"ten digits", "1381234567", false},
               {"twelve digits", "138123456789", false},
               {"leading space", " 13812345678", false},
               {"trailing newline", "13812345678\n", false},
               {"full-width digits", QString::fromUtf8("１３８１２３４５６７８"), false},
               {"null", QString(), false}});
}

// Names are 2 to 25 characters of letters, digits, underscores or ideographs. Spaces and tabs at
// the ends are trimmed first, but a newline is not, so "wang03\n" fails.
TEST(QXHelperRules, UserNames) {
    checkRule(QXHelper::DetermineWhetherCorrectUserName, {{"one character", "a", false},
                                                          {"two ideographs", QString::fromUtf8("师傅"), true},
                                                          {"mixed", "wang_03", true},
                                                          {"inner space", "wang 03", false},
                                                          {"surrounded by blanks", " \twang03\t ", true},
                                                          {"newline is not trimmed", "wang03\n", false},
                                                          {"25 characters", QString(25, u'a'), true},
                                                          {"26 characters", QString(26, u'a'), false},
                                                          {"punctuation", "wang-03", false},
                                                          {"empty", "", false},
                                                          {"null", QString(), false}});
}

// After trimming, a password has 6 to 20 characters and needs at least one letter and one digit.
// Punctuation and ideographs are allowed; "  ab12c  " trims to five characters and fails.
TEST(QXHelperRules, Passwords) {
    checkRule(QXHelper::DetermineWhetherCorrectPassWord,
              {{"six mixed", "abc123", true},
               {"six letters", "abcdef", false},
               {"six digits", "123456", false},
               {"five mixed", "abc12", false},
               {"with punctuation", "a1!@#$", true},
               {"twenty", "abcdefghij123456789k", true},
               {"twenty-one", "abcdefghij123456789kl", false},
               {"trimmed to five", "  ab12c  ", false},
               {"ideographs and one of each", QString::fromUtf8("密码密码a1"), true},
               {"null", QString(), false}});
}

// Either 15 digits, or 17 digits followed by a digit or "x" in either case. An "x" anywhere else
// fails.
TEST(QXHelperRules, IdentityCards) {
    checkRule(QXHelper::validateIdentityCard, {{"15 digits", "110105491231002", true},
                                               {"17 digits and x", "11010519491231002x", true},
                                               {"17 digits and X", "11010519491231002X", true},
                                               {"18 digits", "110105194912310021", true},
                                               {"16 digits", "1101051949123100", false},
                                               {"x in the middle", "1101051949x231002", false},
                                               {"empty", "", false},
                                               {"null", QString(), false}});
}

// The all-ones value selects the "all" entry for order state. Unknown values, including all - 1,
// give empty text, except getIdentifyString, which falls back to the same text as for 3 and above.
TEST(QXHelperRules, VocabularyTables) {
    const quint64 all = ~quint64(0);
    struct Case {
        quint64 value;
        const char *state, *type, *car, *message, *identify;
    };
    const Case cases[] = {
        {all, "全部", "", "", "", "未认证"},
        {0, "待提货", "配送", "大型货车", "中奖公告", "审核中..."},
        {1, "待完成", "安装", "中型货车", "通知", "认证成功"},
        {2, "待审核", "配送一体", "小型货车", "活动公告", "认证失败"},
        {3, "待评价", "保养", "小型面包", "", "未认证"},
        {4, "已完成", "维修", "其他", "", "未认证"},
        {5, "已取消", "", "", "", "未认证"},
        {6, "", "", "", "", "未认证"},
        {7, "", "", "", "", "未认证"},
        {all - 1, "", "", "", "", "未认证"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(QXHelper::textByOrderState(c.value), QString::fromUtf8(c.state));
        EXPECT_EQ(QXHelper::textByOrderType(c.value), QString::fromUtf8(c.type));
        EXPECT_EQ(QXHelper::textByCarType(c.value), QString::fromUtf8(c.car));
        EXPECT_EQ(QXHelper::textByMessageType(c.value), QString::fromUtf8(c.message));
        EXPECT_EQ(QXHelper::getIdentifyString(c.value), QString::fromUtf8(c.identify));
    }
    // The empty text for an unknown value is non-null, as is the text validString returns for a
    // null string.
    EXPECT_FALSE(QXHelper::textByOrderState(6).isNull());
    EXPECT_FALSE(QXHelper::validString(QString()).isNull());
    EXPECT_EQ(QXHelper::validString("x"), "x");
}

// Only the upper-case keys RESULT and CODE are read. A missing key, null, array or object gives
// -1.
TEST(QXHelperRules, AnswerReaders) {
    struct Case {
        const char* answer; // null: no answer at all
        // Strings are read by their leading integer ("12abc" gives 12, " -5" gives -5), and a
        // string with no digits gives 0. A double is cut (7.9 gives 7), true gives 1, and values
        // beyond int clamp to INT_MAX or INT_MIN.
        int result;
        int code;
    };
    const Case cases[] = {
        {nullptr, -1, -1},
        {"{}", -1, -1},
        {R"({"RESULT": 0, "CODE": 3})", 0, 3},
        {R"({"RESULT": "2", "CODE": "12abc"})", 2, 12},
        {R"({"RESULT": "abc", "CODE": ""})", 0, 0},
        {R"({"RESULT": " -5", "CODE": 7.9})", -5, 7},
        {R"({"RESULT": null, "CODE": {}})", -1, -1},
        {R"({"RESULT": [0], "CODE": true})", -1, 1},
        {R"({"RESULT": 99999999999, "CODE": "-99999999999"})", INT_MAX, INT_MIN},
        {R"({"result": 0, "code": 0})", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer ? c.answer : "no answer");
        // An empty optional stands for a call that produced no answer, which reads as -1 like an
        // empty object.
        std::optional<QJsonObject> answer;
        if (c.answer)
            answer = QJsonDocument::fromJson(c.answer).object();
        EXPECT_EQ(QXHelper::validResult(answer), c.result);
        EXPECT_EQ(QXHelper::validCode(answer), c.code);
    }
    // A plain QJsonObject is accepted where the optional is expected.
    EXPECT_EQ(QXHelper::validResult(QJsonObject{{"RESULT", 4}}), 4);
}

// Pairs are joined as key=value with "&" in key order, and values are not percent-encoded. true
// becomes "1" and 2.5 becomes "2.5"; a pair whose key and value are both empty is left out.
TEST(QXHelperRules, FormDataText) {
    struct Case {
        const char* name;
        QVariantMap params;
        QString expected;
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"one pair", {{"a", 1}}, "a=1"},
        {"key order, nothing escaped", {{"b", "x y&z"}, {"a", 2.5}}, "a=2.5&b=x y&z"},
        {"flags and empty values", {{"f", true}, {"g", ""}}, "f=1&g="},
        {"empty key and value", {{"", ""}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString got = QXHelper::getFormDataStringWithDictParams(c.params);
        EXPECT_EQ(got, c.expected);
        // Even the empty result must be a non-null QString.
        EXPECT_FALSE(got.isNull());
    }
}

} // namespace
