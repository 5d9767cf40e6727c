/*
 * Pins down how fingerprint templates are saved, looked up, fed to identification and deleted. A
 * row is found by its owner kind together with its enrolment id, so the same id may exist once for
 * a member and once for a user. The feed keeps its place inside the data access object: a call
 * with a kind opens it, calls with kind 0 step through it, and a save ends it. A loaded record's
 * ID is the enrolment id in the feed, but the row key in the owner's list and the single look-up.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// These numbers are stored in intType, and the SQL conditions below use them directly. 0 is no
// kind: a save refuses it, and the feed takes it as a request for the next row.
constexpr int kUser = 1;
constexpr int kEmployee = 2;
constexpr int kMember = 3;

// Takes ints because values from 0x80 up would be a narrowing error in a braced list of char. The
// cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Loaded data has padding behind the template, so only the first Size bytes may be compared.
QByteArray templateOf(const TEnrollData &rec)
{
    return rec.Data.left(rec.Size);
}

} // namespace

TEST(EnrollCheckWord, SignedXorOfLittleEndianWordsWithAPartialLastWord)
{
    struct Case
    {
        QByteArray templ;
        qint32 word;
    };
    // The bytes are read as little-endian words and combined with XOR; missing bytes of the last
    // word count as zero. Six bytes of FF give 0xFFFFFFFF ^ 0x0000FFFF = 0xFFFF0000. An empty
    // template gives 0.
    const Case cases[] = {
        {QByteArray(), 0},
        {bytes({0x01}), 0x01},
        {bytes({0x01, 0x02, 0x03}), 0x030201},
        {bytes({0x01, 0x02, 0x03, 0x04}), 0x04030201},
        // Five bytes: the first word XOR the fifth byte alone.
        {bytes({0x01, 0x02, 0x03, 0x04, 0x05}), 0x04030201 ^ 0x05},
        {bytes({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}), 0x44332211 ^ qint32(0x88776655u)},
        // A high bit set gives a negative word.
        {bytes({0x00, 0x00, 0x00, 0x80}), qint32(0x80000000u)},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), qint32(0xFFFF0000u)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tdm_DAO::EnrollCheckWord(c.templ), c.word) << c.templ.toHex().constData();
}

TEST_F(DaoTest, SavingWithoutAnEnrolmentIdGivesALocalIdApartFromServerIds)
{
    // Enrolment id 0 asks for a new local id, which is the negative of the row's key. Row 1, for
    // instance, gets -1, so it cannot meet a positive id.
    const int local = m_dao->SaveEnrollData(kMember, 0, 7, 0, bytes({1, 2, 3, 4, 5}), QByteArray(), 1);
    const int rowId = m_db->scalar(QStringLiteral("select max(intID) from EnrollData")).toInt();
    EXPECT_EQ(local, -rowId);
    EXPECT_LT(local, 0);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intEnrollID from EnrollData where intID=?"), {rowId}).toInt(), local);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intCheckWord from EnrollData where intID=?"), {rowId}).toInt(),
              0x04030201 ^ 0x05);

    // A server id equal to the row key is another template, not this one.
    const int server = m_dao->SaveEnrollData(kMember, 0, 8, rowId, bytes({9}), QByteArray(), 1);
    EXPECT_EQ(server, rowId);
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 2);
    // Both ids have the same digits and differ only in sign, yet each must lead to its own owner.
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMember, local), 7);
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMember, server), 8);
}

TEST_F(DaoTest, SavingAnExistingEnrolmentIdEditsThatRowAndKeepsWhatIsNotGiven)
{
    const QByteArray image = bytes({0xAA, 0xBB});
    EXPECT_EQ(m_dao->SaveEnrollData(kMember, 1, 7, 500, bytes({1, 2, 3, 4}), image, 1), 500);
    // The second save finds row 500 and replaces type, owner and order. Its empty template and
    // empty image mean not given, so the stored ones remain.
    EXPECT_EQ(m_dao->SaveEnrollData(kMember, 2, 9, 500, QByteArray(), QByteArray(), 3), 500);
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 1);
    QSqlQuery q = m_db->query(QStringLiteral("select intEnrollType, intIdentityID, intOrder, datEnroll, datEnrollImage, "
                                             "intCheckWord from EnrollData"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toInt(), 9);
    EXPECT_EQ(q.value(2).toInt(), 3);
    EXPECT_EQ(q.value(3).toByteArray(), bytes({1, 2, 3, 4}));
    EXPECT_EQ(q.value(4).toByteArray(), image);
    // The check word of an empty template would be 0. That the old word is still here shows that
    // it is left alone together with the template.
    EXPECT_EQ(q.value(5).toInt(), 0x04030201);
}

TEST_F(DaoTest, ASaveNeverRetypesAnotherKindsTemplate)
{
    m_dao->SaveEnrollData(kMember, 0, 7, 500, bytes({1}), QByteArray(), 1);
    // The same enrolment id under another kind makes a second row. If a save matched on the id
    // alone, the member's template would be turned into a user's.
    m_dao->SaveEnrollData(kUser, 0, 2, 500, bytes({2}), QByteArray(), 1);
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 2);
    EXPECT_EQ(count(QStringLiteral("EnrollData"), QStringLiteral("intType=3 and intIdentityID=7 and intEnrollID=500")), 1);
    EXPECT_EQ(count(QStringLiteral("EnrollData"), QStringLiteral("intType=1 and intIdentityID=2 and intEnrollID=500")), 1);
}

TEST_F(DaoTest, AMembersMatchIsNeverTakenForAUser)
{
    // The same enrolment id among members and users: every look-up keeps to
    // the kind it is asked for.
    m_dao->SaveEnrollData(kMember, 0, 77, 500, bytes({1, 1}), QByteArray(), 1);
    // An identity of 0 is the answer when no row of that kind has the id.
    EXPECT_EQ(m_dao->GetEnrollIdentity(kUser, 500), 0);
    EXPECT_FALSE(m_dao->LoadSpecifyEnrollData(kUser, 500).has_value());
    m_dao->SaveEnrollData(kUser, 0, 2, 500, bytes({2, 2}), QByteArray(), 1);
    EXPECT_EQ(m_dao->GetEnrollIdentity(kUser, 500), 2);
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMember, 500), 77);

    TEnrollData rec;
    // This call only opens the feed for users; the rows come from the calls with kind 0 in the
    // loop. Had the member's row of the same id got in, the list would hold 500 twice.
    ASSERT_TRUE(m_dao->LoadEnrollData(kUser, 0, rec));
    QList<int> fed;
    while (m_dao->LoadEnrollData(0, 0, rec))
        fed << rec.ID;
    EXPECT_EQ(fed, QList<int>{500});
    EXPECT_EQ(m_dao->GetEnrollIdentity(kUser, fed.first()), 2);

    // An unknown kind is refused, logged and reported in the system's words.
    try {
        m_dao->SaveEnrollData(0, 0, 2, 501, bytes({3}), QByteArray(), 1);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("因为某种原因保存指纹失败，稍后再试"));
    }
    // Only the start of the log line is compared, as the detail after it is not part of the
    // message shown to the user. The count below confirms that the refused save left no row.
    ASSERT_EQ(m_common.logged.size(), 1);
    EXPECT_TRUE(m_common.logged.first().startsWith(QStringLiteral("保存指纹失败：")));
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 2);
}

TEST_F(DaoTest, TheIdentificationFeedSkipsEmptyTemplatesAndStaysAtItsEnd)
{
    // Row 10 has the later order and row 12 the earlier one, so the access count set below is what
    // moves row 10 to the front. Row 11 has an image but no template, and row 13 belongs to
    // another kind; neither may appear.
    m_dao->SaveEnrollData(kMember, 0, 1, 10, bytes({1, 2, 3}), QByteArray(), 2);
    m_dao->SaveEnrollData(kMember, 0, 2, 11, QByteArray(), bytes({5}), 1);
    m_dao->SaveEnrollData(kMember, 0, 3, 12, bytes({4, 5, 6, 7, 8}), QByteArray(), 1);
    m_dao->SaveEnrollData(kEmployee, 0, 4, 13, bytes({9}), QByteArray(), 1);
    // Most used first, then by order.
    m_db->exec(QStringLiteral("update EnrollData set intAccessCount=5 where intEnrollID=10"));

    TEnrollData rec;
    EXPECT_FALSE(m_dao->LoadEnrollData(0, 0, rec)) << "nothing is open yet";
    ASSERT_TRUE(m_dao->LoadEnrollData(kMember, 0, rec));
    EXPECT_EQ(rec.ID, 0) << "opening leaves the record alone";
    QList<int> ids;
    while (m_dao->LoadEnrollData(0, 0, rec)) {
        ids << rec.ID;
        // Sixteen zero bytes follow the template and are not counted in Size. Code that reads a
        // record has to use Size, not the length of Data.
        EXPECT_EQ(rec.Data.size(), rec.Size + 16);
        EXPECT_EQ(rec.Data.mid(rec.Size), QByteArray(16, '\0'));
    }
    EXPECT_EQ(ids, (QList<int>{10, 12}));
    // The call that found no more rows did not touch the record, so it still holds the last
    // template, that of row 12.
    EXPECT_EQ(templateOf(rec), bytes({4, 5, 6, 7, 8}));
    // Asking again at the end must neither start over nor raise; only a call with a kind opens the
    // feed anew.
    EXPECT_FALSE(m_dao->LoadEnrollData(0, 0, rec));
    EXPECT_FALSE(m_dao->LoadEnrollData(0, 0, rec));

    // A save ends a running feed.
    ASSERT_TRUE(m_dao->LoadEnrollData(kMember, 0, rec));
    ASSERT_TRUE(m_dao->LoadEnrollData(0, 0, rec));
    // Row 12 has not been read yet, but the feed ends all the same. A caller that saves while it
    // iterates must open the feed again.
    m_dao->SaveEnrollData(kMember, 0, 9, 14, bytes({1}), QByteArray(), 1);
    EXPECT_FALSE(m_dao->LoadEnrollData(0, 0, rec));

    // The template kind narrows the feed.
    m_db->exec(QStringLiteral("update EnrollData set intEnrollType=6 where intEnrollID=12"));
    ASSERT_TRUE(m_dao->LoadEnrollData(kMember, 6, rec));
    ASSERT_TRUE(m_dao->LoadEnrollData(0, 0, rec));
    EXPECT_EQ(rec.ID, 12);
    EXPECT_FALSE(m_dao->LoadEnrollData(0, 0, rec));
}

TEST_F(DaoTest, AnOwnersTemplatesAreListedByRowKeyAndAppended)
{
    // Of these five only 20 and 22 belong in the list: 21 has no template, 23 is a member's with
    // the same owner number, and 24 has no owner.
    m_dao->SaveEnrollData(kEmployee, 0, 15, 20, bytes({1, 2}), QByteArray(), 1);
    m_dao->SaveEnrollData(kEmployee, 0, 15, 21, QByteArray(), QByteArray(), 2);
    m_dao->SaveEnrollData(kEmployee, 0, 15, 22, bytes({3}), QByteArray(), 3);
    m_dao->SaveEnrollData(kMember, 0, 15, 23, bytes({4}), QByteArray(), 1);
    m_dao->SaveEnrollData(kEmployee, 0, 0, 24, bytes({5}), QByteArray(), 1);

    // The entry with ID 99 is there to show that loading appends to the list and does not clear
    // it.
    QList<TEnrollData> list{TEnrollData{99, QByteArray(), 0}};
    m_dao->LoadEnrollDataList(kEmployee, 15, list);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].ID, 99);
    // The IDs in this list are row keys, so they are looked up here instead of being compared with
    // 20 and 22.
    const QList<int> rows = {
        m_db->scalar(QStringLiteral("select intID from EnrollData where intEnrollID=20")).toInt(),
        m_db->scalar(QStringLiteral("select intID from EnrollData where intEnrollID=22")).toInt()};
    EXPECT_EQ((QList<int>{list[1].ID, list[2].ID}), rows);
    EXPECT_EQ(templateOf(list[1]), bytes({1, 2}));

    // No owner, no list: an empty owner would verify against everyone.
    QList<TEnrollData> none;
    m_dao->LoadEnrollDataList(kEmployee, 0, none);
    m_dao->LoadEnrollDataList(0, 15, none);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(DaoTest, ASingleTemplateIsLoadedByRowKeyEvenWhenEmpty)
{
    // Only an image is given. The feed would skip such a row, but the single look-up returns it
    // with Size 0, so having a record does not mean having a template.
    m_dao->SaveEnrollData(kMember, 0, 3, 30, QByteArray(), bytes({1}), 1);
    const std::optional<TEnrollData> rec = m_dao->LoadSpecifyEnrollData(kMember, 30);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->ID, m_db->scalar(QStringLiteral("select intID from EnrollData where intEnrollID=30")).toInt());
    EXPECT_EQ(rec->Size, 0);
    EXPECT_FALSE(m_dao->LoadSpecifyEnrollData(kMember, 31).has_value());
}

TEST_F(DaoTest, DeletingAnOwnersOrOneEnrolment)
{
    m_dao->SaveEnrollData(kEmployee, 0, 15, 40, bytes({1}), QByteArray(), 1);
    m_dao->SaveEnrollData(kEmployee, 0, 15, 41, bytes({1}), QByteArray(), 2);
    m_dao->SaveEnrollData(kEmployee, 0, 16, 42, bytes({1}), QByteArray(), 1);
    m_dao->SaveEnrollData(kMember, 0, 15, 43, bytes({1}), QByteArray(), 1);
    // Member 15 shares the owner number with the employee deleted first, and this member row
    // shares id 42 with the employee row deleted next. Both must survive.
    m_dao->SaveEnrollData(kMember, 0, 15, 42, bytes({1}), QByteArray(), 1);

    m_dao->DeleteEnrollData(kEmployee, 15);
    EXPECT_EQ(count(QStringLiteral("EnrollData"), QStringLiteral("intType=2 and intIdentityID=15")), 0);
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 3);

    m_dao->DeleteSpecifyEnrollData(kEmployee, 42);
    EXPECT_EQ(count(QStringLiteral("EnrollData"), QStringLiteral("intEnrollID=42")), 1) << "the member's 42 stays";
    // Deleting the same enrolment again finds nothing and must not reach the member's row 42.
    m_dao->DeleteSpecifyEnrollData(kEmployee, 42);
    EXPECT_EQ(count(QStringLiteral("EnrollData")), 2);
}

TEST_F(DaoTest, CountAndAverageCheckWordOfAnOwnerKind)
{
    // Both start at -1, so the zeros for a kind without rows must have been written by the call.
    int n = -1;
    qint64 avg = -1;
    m_dao->GetEnrollIntegrationFeature(kMember, n, avg);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(avg, 0);

    // Check words -7 and 2: the absolute mean 2.5, whole part 2.
    m_dao->SaveEnrollData(kMember, 0, 1, 50, bytes({0xF9, 0xFF, 0xFF, 0xFF}), QByteArray(), 1);
    m_dao->SaveEnrollData(kMember, 0, 2, 51, bytes({2}), QByteArray(), 1);
    m_dao->SaveEnrollData(kUser, 0, 2, 52, bytes({100}), QByteArray(), 1);
    m_dao->GetEnrollIntegrationFeature(kMember, n, avg);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(avg, 2);

    // The absolute mean of the smallest words lies beyond the signed range.
    m_dao->SaveEnrollData(kEmployee, 0, 1, 53, bytes({0, 0, 0, 0x80}), QByteArray(), 1);
    m_dao->GetEnrollIntegrationFeature(kEmployee, n, avg);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(avg, 2147483648LL);
}

TEST_F(DaoTest, CheckWordsOfAnOwnerKindAndBindingAnOwner)
{
    // Five bytes make two words, 1 and 2, and 1 ^ 2 = 3. The four FF bytes of the next row give
    // -1, as the words are signed.
    m_dao->SaveEnrollData(kMember, 0, 0, 60, bytes({1, 0, 0, 0, 2}), QByteArray(), 1);
    m_dao->SaveEnrollData(kMember, 0, 0, 61, bytes({0xFF, 0xFF, 0xFF, 0xFF}), QByteArray(), 1);
    m_dao->SaveEnrollData(kUser, 0, 0, 62, bytes({1}), QByteArray(), 1);
    const QList<TEnrollCheckWord> words = m_dao->OpenEnrollCheckWords(kMember);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].EnrollID, 60);
    EXPECT_EQ(words[0].CheckWord, 3);
    EXPECT_EQ(words[1].EnrollID, 61);
    EXPECT_EQ(words[1].CheckWord, -1);

    // Binding under the wrong kind matches no row and raises nothing, so the member's template
    // stays without an owner until the call with the right kind.
    m_dao->SetEnrollIdentity(kUser, 60, 5);
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMember, 60), 0);
    m_dao->SetEnrollIdentity(kMember, 60, 5);
    EXPECT_EQ(m_dao->GetEnrollIdentity(kMember, 60), 5);
}
