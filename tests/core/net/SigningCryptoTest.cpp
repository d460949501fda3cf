// Tessaly tests — request signature, digests and the Triple-DES password cipher against independent values.
#include "core/net/Hashes.h"
#include "core/net/Sha1Sign.h"
#include "core/net/ThreeDES.h"
#include "platform/foundation/Config.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Settings under test; the expected values below were computed from these with python's hashlib and
// the `openssl enc` command line, not with the code under test.
class SigningCrypto : public ::testing::Test {
protected:
    // Each test starts from these overrides and TearDown clears them, so no setting leaks into
    // other tests. The expected digests and cipher texts below depend on these exact strings.
    void SetUp() override {
        // The constant is placed at both ends of the signed text, as the recomputation in
        // SignParamsGivesTwoEntriesAndFollowsTheClock spells out.
        config::setOverride("sign/constant", "0123456789abcdef");
        // The signer adds this value under the key "unique" to every signed text.
        config::setOverride("sign/unique", "fedcba9876543210fedcba9876543210");
        // Only the first 24 characters ("alpha.bravo.charlie.delt") act as the Triple-DES key,
        // which is why the explicit-key call in PasswordCipherMatchesOpenssl passes that prefix.
        config::setOverride("des/key", "alpha.bravo.charlie.delta.echo.fox.xy");
        config::setOverride("des/iv", "20160818");
    }
    void TearDown() override { config::clearOverrides(); }
};

// A fixed request time makes signatureAt deterministic, so each case can be compared with a digest
// computed outside this code.
const QString kTime = "2026-01-02 03:04:05";

// Sorting, number-to-text conversion and the override of caller-supplied reserved keys all feed
// the digest, so one table exercises every rule at once.
TEST_F(SigningCrypto, SignatureMatchesIndependentDigests) {
    struct Case {
        const char* name;
        QVariantMap params;
        const char* expected;
    };
    // Cases whose expected digests are equal must produce the same signed text. Integers 7, 1, 20
    // and 5 sign like "7", "1", "20" and "5". A caller's own unique and reqTime are replaced, so
    // that case matches the empty one.
    const std::vector<Case> cases = {
        // signed text: "reqTime<t>unique<u>"
        {"no parameters", {}, "29483AD91817E644D46165E22C1E1260B53777D6"},
        // "cardId5cardIdUrlx currPage1 pageSize20 reqTime.. unique.. workerId7"
        {"paging keys and prefixes",
         {{"workerId", "7"}, {"currPage", "1"}, {"pageSize", "20"}, {"cardIdUrl", "x"}, {"cardId", "5"}},
         "30AC61D60629412457F8335751A2E24C6055DBE9"},
        {"numbers signed by their digits",
         {{"workerId", 7}, {"currPage", 1}, {"pageSize", 20}, {"cardIdUrl", "x"}, {"cardId", 5}},
         "30AC61D60629412457F8335751A2E24C6055DBE9"},
        // upper-case keys sort with their lower-case forms: alpha Beta reqTime unique Zeta
        {"case-insensitive order",
         {{"Zeta", "z"}, {"alpha", "a"}, {"Beta", "b"}},
         "1C97E39C74D0C45C02AEFFAD440F67DCFAC1C9AA"},
        {"UTF-8 and Base64 values",
         {{"name", "张三"}, {"pwd", "AavJx6ADm3I2DX1O8+lCDQ=="}},
         "8F7BE970F7A8A7D64DB2421D2D9647FD75EDB05E"},
        {"caller unique and reqTime ignored",
         {{"unique", "mine"}, {"reqTime", "1999-01-01 00:00:00"}},
         "29483AD91817E644D46165E22C1E1260B53777D6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE names the failing case, since every case shares this one assertion.
        EXPECT_EQ(Sha1Sign::signatureAt(c.params, kTime), QString(c.expected));
    }
}

// sortDictionaryByKeyAscend joins key and value with no separator. "cardId" sorts before
// "cardIdUrl" because a shorter prefix comes first, and this test sees no case folding because all
// keys share case.
TEST_F(SigningCrypto, SortAndSignPieces) {
    EXPECT_EQ(
        Sha1Sign::sortDictionaryByKeyAscend(
            {{"workerId", "w"}, {"unique", "u"}, {"reqTime", "t"}, {"pageSize", "p"}, {"currPage", "c"}}),
        "currPagecpageSizepreqTimetuniqueuworkerIdw");
    EXPECT_EQ(Sha1Sign::sortDictionaryByKeyAscend({{"cardIdUrl", "2"}, {"cardId", "1"}}),
              "cardId1cardIdUrl2");
    // Upper-case hex of sha1("0123456789abcdef" "abc" "0123456789abcdef"), computed with python's hashlib.
    EXPECT_EQ(Sha1Sign::creatSign("abc"), "D8D7687974628C81C524262F7D0F59E0C4C1128E");
}

// sha1SignParams keeps only the digest and the time. The caller's own keys enter the digest but
// are not returned.
TEST_F(SigningCrypto, SignParamsGivesTwoEntriesAndFollowsTheClock) {
    const QVariantMap params{{"workerId", "7"}};
    QVariantMap first = Sha1Sign::sha1SignParams(params);
    QVariantMap second = Sha1Sign::sha1SignParams(params);
    // The two calls can straddle a clock second and then carry different reqTime values. One retry
    // is enough unless the clock crosses another boundary in between.
    if (first.value("reqTime") != second.value("reqTime")) { // crossed a second boundary; once more
        first = Sha1Sign::sha1SignParams(params);
        second = Sha1Sign::sha1SignParams(params);
    }
    // QVariantMap orders its keys, so the list is alphabetical and nothing besides these two
    // entries is returned.
    ASSERT_EQ(first.keys(), (QStringList{"reqEncStr", "reqTime"}));
    // A SHA-1 digest has 20 bytes, which gives 40 hex digits, and the signature uses upper case
    // only.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{40}$").match(first.value("reqEncStr").toString()).hasMatch());
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)")
                    .match(first.value("reqTime").toString())
                    .hasMatch());
    // Within one second the result must be reproducible, because the time text has no finer
    // resolution.
    EXPECT_EQ(first, second);
    // The digest recomputed here from the signed text's rule, with Qt's own SHA-1, at the time it carries.
    const QByteArray signedText = "0123456789abcdef"
                                  "reqTime" +
                                  first.value("reqTime").toString().toUtf8() +
                                  "unique"
                                  "fedcba9876543210fedcba9876543210"
                                  "workerId7"
                                  "0123456789abcdef";
    // The digest is recomputed with QCryptographicHash, so a fault in the signer's own SHA-1 path
    // cannot hide behind a shared implementation.
    EXPECT_EQ(first.value("reqEncStr").toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(signedText, QCryptographicHash::Sha1).toHex().toUpper()));
    // One second more changes the digest, which shows reqTime is part of the signed text.
    EXPECT_NE(Sha1Sign::signatureAt(params, "2026-01-02 03:04:05"),
              Sha1Sign::signatureAt(params, "2026-01-02 03:04:06"));
    // defaultParams holds exactly two entries. Only unique is checked by value; it comes from the
    // override.
    const QVariantMap defaults = Sha1Sign::defaultParams();
    EXPECT_EQ(defaults.value("unique").toString(), "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(defaults.size(), 2);
}

// Hashes return lower-case hex, unlike the upper-case request signature. The empty string is
// included to check that no input special-cases to an empty result.
TEST_F(SigningCrypto, DigestsMatchPublishedValues) {
    struct Case {
        QString input;
        const char *sha1, *md5, *sha256, *sha512;
    };
    const std::vector<Case> cases = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b"
         "931bd4741"
         "7a81a538327af927da3e"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454"
         "d4423643ce"
         "80e2a9ac94fa54ca49f"},
        {"中文", "7be2d2d20c106eee0836c9bc2b939890a78e8fb3", "a7bac2239fcdcb3a067903d8077c4a07",
         "72726d8818f693066ceb69afa364218b692e62ea92b385782363780f47529c21",
         "8b88efc2ebbcbdad5ac2d65af05bec57bda25e71fd5fb25bbd892057a2755fbd05d8d8491cb2946febd5b0f124ffdfbaecf"
         "7e3494635"
         "3c4f1b5ab29545895468"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(Hashes::sha1(c.input), QString(c.sha1));
        EXPECT_EQ(Hashes::md5(c.input), QString(c.md5));
        EXPECT_EQ(Hashes::sha256(c.input), QString(c.sha256));
        EXPECT_EQ(Hashes::sha512(c.input), QString(c.sha512));
    }
}

// Each case round-trips: the cipher text matches openssl and decrypts back to the exact plain
// text, including UTF-8 and Base64-special characters.
TEST_F(SigningCrypto, PasswordCipherMatchesOpenssl) {
    // printf '%s' "$p" | openssl enc -des-ede3 -K 616c7068612e627261766f2e636861726c69652e64656c74 -nosalt |
    // base64
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "Ng19TvPpQg0="},
        {"12345678", "AavJx6ADm3I2DX1O8+lCDQ=="},
        {"abc123", "eUJkY0W/D9Q="},
        {"密码Pass", "RZ6MaJx6g502aYYls3mnCA=="},
        {"Tessaly2026!", "VUH7RMXN6y3Pu3Ou7fFBJA=="},
        {"p+ss/w=rd&x", "YG5JbHkVHtChfDnFEQz8/w=="},
    };
    for (const auto& [plain, cipher] : cases) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(ThreeDES::encrypt3DES(plain), cipher);
        EXPECT_EQ(ThreeDES::decrypt3DES(cipher), plain);
        // TripleDES with mode 0 and an explicit key gives the same cipher text as encrypt3DES with
        // the configured key.
        EXPECT_EQ(ThreeDES::TripleDES(plain, 0, "alpha.bravo.charlie.delt"), cipher);
    }
    // openssl pads to whole 8-byte blocks, so empty input becomes one block (12 Base64
    // characters). An 8-byte input gains a whole padding block: 16 bytes, 24 characters.
    EXPECT_EQ(ThreeDES::encrypt3DES("").size(), 12);
    EXPECT_EQ(ThreeDES::encrypt3DES("12345678").size(), 24);
    // Text that is not Base64 yields a null QString, distinguishable from an empty plaintext.
    EXPECT_TRUE(ThreeDES::decrypt3DES("not base64!").isNull());
    // The comment's 3 bytes come from four Base64 characters decoding to 3 bytes. That is not a
    // multiple of 8, so decryption refuses and yields null.
    EXPECT_TRUE(ThreeDES::decrypt3DES("AAAA").isNull()); // 3 bytes: not whole blocks
}

// encrypt and decrypt take the key text per call instead of from the des/key setting. The cases
// pin both directions against the openssl cbc output described above.
TEST_F(SigningCrypto, CbcVariantMatchesOpenssl) {
    // key: sha1("cbc.key.text") bytes 0-15 then 0-7; openssl enc -des-ede3-cbc -K <key> -iv 3230313630383138
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "JkuP1ylVc0E="},
        {"hello", "8noDQ7NRZ84="},
        {"12345678", "wgzNWN2irVfiqIwxPK4AHA=="},
        {"密码", "00UZp67biIc="},
    };
    for (const auto& [plain, cipher] : cases) {
        SCOPED_TRACE(plain.toStdString());
        EXPECT_EQ(ThreeDES::encrypt(plain, "cbc.key.text"), cipher);
        EXPECT_EQ(ThreeDES::decrypt(cipher, "cbc.key.text"), plain);
    }
}

} // namespace
