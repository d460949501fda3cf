// Tessaly tests — reading push payloads: kinds, required keys, key spelling, id forms and quoting.
#include "messages/PushMessage.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Each case goes through payloadObject and, only when that yields an object, through the
// PushMessage constructor, so one table checks both the parse and the reading of kind, validity
// and id.
TEST(PushMessageTest, PayloadsReadAsOneTable) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool quoted; // a system notification's body
        bool parses;
        bool valid;
        // The expected type: in these cases a flag that is not a whole number gives 2, while -1
        // wraps to the largest quint64 through the unsigned cast.
        quint64 type;
        QString id;
    };
    // The two single-quote cases hold the same bytes and differ only in quoted. Read as strict
    // JSON they do not parse; read as a notification body they give a valid message with id 88.
    const std::vector<Case> cases = {
        {"message", R"({"flag":1,"id":"88","title":"t","content":"c"})", false, true, true, 1, "88"},
        {"order by text flag", R"({"flag":"0","id":"A1","title":"t","content":"c"})", false, true, true, 0,
         "A1"},
        {"no flag is an order", R"({"id":"5","title":"t","content":"c"})", false, true, true, 0, "5"},
        {"flag 2", R"({"flag":2,"id":"5","title":"t","content":"c"})", false, true, false, 2, ""},
        {"flag -1", R"({"flag":-1,"id":"5","title":"t","content":"c"})", false, true, false, quint64(-1), ""},
        {"flag not a number", R"({"flag":"x","id":"5","title":"t","content":"c"})", false, true, false, 2,
         ""},
        {"flag true", R"({"flag":true,"id":"5","title":"t","content":"c"})", false, true, false, 2, ""},
        {"flag 1.5", R"({"flag":1.5,"id":"5","title":"t","content":"c"})", false, true, false, 2, ""},
        {"keys in capitals and blanks", R"({" FLAG ":1,"Id":"9","TITLE":"t","Content ":"c"})", false, true,
         true, 1, "9"},
        {"numeric id reads as its decimal text", R"({"flag":0,"id":2077,"title":"t","content":"c"})", false,
         true, true, 0, "2077"},
        {"null id", R"({"flag":0,"id":null,"title":"t","content":"c"})", false, true, false, 0, ""},
        {"object id", R"({"flag":0,"id":{},"title":"t","content":"c"})", false, true, false, 0, ""},
        {"empty id", R"({"flag":0,"id":"","title":"t","content":"c"})", false, true, false, 0, ""},
        {"no title", R"({"flag":1,"id":"9","content":"c"})", false, true, false, 1, ""},
        {"no content", R"({"flag":1,"id":"9","title":"t"})", false, true, false, 1, ""},
        {"null title counts as present", R"({"flag":1,"id":"9","title":null,"content":"c"})", false, true,
         true, 1, "9"},
        {"an array is no payload", R"([1,2])", false, false, false, 0, ""},
        {"a text is no payload", R"("flag")", false, false, false, 0, ""},
        {"single quotes on the service's road", R"({'flag':'1','id':'88','title':'t','content':'c'})", false,
         false, false, 0, ""},
        {"single quotes in a notification", R"({'flag':'1','id':'88','title':'t','content':'c'})", true, true,
         true, 1, "88"},
        {"apostrophe in a well-formed notification",
         R"({"flag":"1","id":"88","title":"Worker's day","content":"it's here"})", true, true, true, 1, "88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto object = PushMessage::payloadObject(c.bytes, c.quoted);
        // ASSERT_EQ ends the whole test at the first case whose parse outcome differs, and
        // SCOPED_TRACE names that case.
        ASSERT_EQ(object.has_value(), c.parses);
        if (!object)
            continue;
        const PushMessage m(*object);
        EXPECT_EQ(m.dataValid, c.valid);
        EXPECT_EQ(m.type, c.type);
        // Each message read in the table, valid or not, still needs handling.
        EXPECT_TRUE(m.isNeedHandle);
        // The id is compared only for valid messages.
        if (c.valid) {
            EXPECT_EQ(m.idStr, c.id);
        }
    }
    // The apostrophe survives: the body was read as it is.
    const auto object =
        PushMessage::payloadObject(R"({"flag":1,"id":"1","title":"Worker's","content":"c"})", true);
    ASSERT_TRUE(object);
    // The title is read back from the message, so the apostrophe is checked on the parsed value
    // and not only on the parse succeeding.
    EXPECT_EQ(PushMessage(*object).title, "Worker's");
}

TEST(PushMessageTest, EqualityComparesKindStateAndTexts) {
    // Builds messages straight from QJsonDocument and skips payloadObject, so these inputs must be
    // strict JSON.
    const auto read = [](const char* json) { return PushMessage(QJsonDocument::fromJson(json).object()); };
    const PushMessage a = read(R"({"flag":1,"id":"1","title":"t","content":"c"})");
    // A capitalized key and a flag written as the text "1" still give an equal message.
    EXPECT_TRUE(a.equalToOtherPushMessage(read(R"({"FLAG":"1","id":"1","title":"t","content":"c"})")));
    EXPECT_FALSE(a.equalToOtherPushMessage(read(R"({"flag":1,"id":"2","title":"t","content":"c"})")));
    // A copy that differs only in isNeedHandle is not equal, so the handled state takes part in
    // the comparison.
    PushMessage handled = a;
    handled.isNeedHandle = false;
    EXPECT_FALSE(a.equalToOtherPushMessage(handled));
    // Of an unknown kind only kind, validity and state count.
    EXPECT_TRUE(read(R"({"flag":5,"id":"1"})").equalToOtherPushMessage(read(R"({"flag":5,"id":"2"})")));
}

} // namespace
