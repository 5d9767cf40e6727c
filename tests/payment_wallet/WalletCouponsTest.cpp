/*
 * Checks how coupon data becomes local rows and vouchers, how the trade dialog shows them, and how
 * payment codes are read from a picture or in the scan window. The coupon tests feed SyncCoupons
 * with XML made by corrData and then look at the tables, at Vouchers() and at the dialog's frames.
 * Goods find their local item through the global key that item() records, so the item has to exist
 * before the refresh. The reader tests need no database, but the scan window outlives each scan
 * and is freed at the end.
 */
#include "FakeAlipayContext.h"
#include "../data_access/DaoFixture.h"

#include "media/QRCodeDecoder.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "payment/wallet/ui/Tfm_AlipayTradeDlg.h"
#include "media/Tfm_QRCodeDistinguish.h"

#include "core/common/ICommonRemoteCall.h"

#include "../testmain/FormDriving.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

namespace quellix {
namespace {

// No server: the coupon side and the dialogs' layout only.
struct NoRemote : ICommonRemoteCall
{
    // Throws on each call, so code that needs a reply gets an exception and not an empty document.
    QDomDocument CommonRemoteCall(const QString &, const QString &, const QString &) override
    {
        throw Exception(QStringLiteral("远程调用失败"));
    }
};

class WalletCoupons : public test::DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        alipay = std::make_unique<Tdm_Alipay>(*m_db, *m_dao, remote, context);
    }
    void TearDown() override
    {
        // The module was given the database, so it goes before the base ends it.
        alipay.reset();
        DaoTest::TearDown();
    }

    // A key of 0 or less adds no key row, and the server's goods ids then cannot lead to this
    // item.
    int item(const QString &name, double price, int globalKey)
    {
        const int id = insert(QStringLiteral("insert into ProductItem (vhrName, decOutPrice) values (?, ?)"), {name, price});
        if (globalKey > 0)
            m_db->exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) "
                                      "values (46, ?, ?)"),
                       {id, globalKey});
        return id;
    }

    static QDomElement corrData(const QString &couponSet)
    {
        // The document is static so that it outlives the call together with the returned element.
        // The next call replaces it, so an element should be used before another is asked for.
        static QDomDocument doc;
        doc = QDomDocument();
        QDomElement e = doc.createElement(QStringLiteral("AlipayCorrData"));
        e.setAttribute(QStringLiteral("CouponSet"), couponSet);
        doc.appendChild(e);
        return e;
    }

    // The order matters: runParams is a reference into context, and alipay, declared last, is
    // destroyed before the remote and the context it was given.
    NoRemote remote;
    test::FakeAlipayContext context;
    QHash<QString, QString> &runParams = context.runParams;
    std::unique_ptr<Tdm_Alipay> alipay;
};

// The entries cover one rule each. The kind is read without regard to case, as "discount" here and
// "DISCOUNT" in the dialog test are both taken; GIFT is an unknown kind; goods 501 has a local
// item and 999 has none.
const QString kCoupons = QStringLiteral(
    "<Result Succeed=\"True\" TimeStamp=\"20261214\">"
    "<Coupon vouchertype=\"discount\" id=\"11\" subject=\"全场八五折\" descriptionsdetails=\"满100\" discountrate=\"8.5\" "
    "thresholdamount=\"100\"/>"
    "<Coupon vouchertype=\"CASH\" id=\"12\" subject=\"洗剪吹立减\" reducetoamount=\"10\">"
    "<goods><g externalgoodsidlist=\"501\"/><g externalgoodsidlist=\"999\"/></goods></Coupon>"
    "<Coupon vouchertype=\"GIFT\" id=\"13\" subject=\"不认识\"/>"
    "</Result>");

TEST_F(WalletCoupons, RefreshKeepsKnownKindsAndMapsTheVoucherGoods)
{
    const int wash = item(QStringLiteral("洗剪吹"), 38, 501);
    alipay->SyncCoupons(corrData(kCoupons));
    // Three coupons come in and two stay, since the unknown kind is dropped without failing the
    // refresh.
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponSet")), 2);
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponSet"), QStringLiteral("intCate=1 and decDiscountRate=8.5 and "
                                                                        "decLimitMinMoney=100 and decMoney is null")),
              1);
    // Both goods of the voucher are kept with an amount of 1. The one without a local item is
    // stored under item 0, not left out, so the gap stays visible later.
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponDetails"), QStringLiteral("decAmount=1")), 2);
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponDetails"), QStringLiteral("intItemID=%1").arg(wash)), 1);
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponDetails"), QStringLiteral("intItemID=0")), 1);
    EXPECT_EQ(runParams.value(QStringLiteral("Alipay_CorrDataTimeStamp")), QStringLiteral("20261214"));

    const QList<AlipayVoucher> vouchers = alipay->Vouchers();
    // Only the cash coupon is a voucher; the discount coupon has a row but is not listed here.
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_EQ(vouchers.first().ItemSetText(), QStringLiteral("洗剪吹(1x38),[不确定的项目]"));
    // One wash at 38 makes 38; the unknown item adds nothing to the sum.
    EXPECT_EQ(vouchers.first().BeforePreferentMoney(), 38);
    try {
        // A voucher with an unknown item may be listed but not sent: building the goods set throws
        // and names the voucher.
        alipay->BuildCouponGoodsSet(vouchers);
        ADD_FAILURE() << "an unmapped goods item was sent";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("单品代金券‘洗剪吹立减’中某个项目不确定"));
    }

    // A refused refresh leaves the coupons and the stamp alone.
    runParams.clear();
    // The parameters were emptied just before, so a stamp written by the refused refresh would
    // show up below.
    alipay->SyncCoupons(corrData(QStringLiteral("<Result Succeed=\"False\" Cause=\"x\"/>")));
    EXPECT_EQ(count(QStringLiteral("Alipay_CouponSet")), 2);
    EXPECT_TRUE(runParams.isEmpty());
}

TEST_F(WalletCoupons, TheDialogShowsTenVouchersAndHidesTheGroupWithoutCoupons)
{
    {
        // Built before any coupon is stored, so it shows the dialog's layout without them.
        Tfm_AlipayTradeDlg bare(*alipay, tpkAlipay, 50, 50, true);
        EXPECT_FALSE(bare.CouponsShown());
        EXPECT_TRUE(bare.GroupBox_Coupon->isHidden());
        EXPECT_EQ(bare.windowTitle(), QStringLiteral("‘支付宝-当面付’付款"));
    }
    // Without this item the goods 501 would show as unknown in the frames checked below.
    const int wash = item(QStringLiteral("洗剪吹"), 38, 501);
    (void)wash;
    QString coupons = QStringLiteral("<Result Succeed=\"True\"><Coupon vouchertype=\"DISCOUNT\" id=\"1\" subject=\"折\" "
                                     "discountrate=\"8.5\" thresholdamount=\"0\"/>");
    // Twelve vouchers, two more than the dialog shows. Each arg() fills both the id and the name,
    // so they run from 100 to 111.
    for (int i = 0; i < 12; ++i)
        coupons += QStringLiteral("<Coupon vouchertype=\"CASH\" id=\"%1\" subject=\"券%1\" reducetoamount=\"5\">"
                                  "<goods><g externalgoodsidlist=\"501\"/></goods></Coupon>")
                       .arg(100 + i);
    alipay->SyncCoupons(corrData(coupons + QStringLiteral("</Result>")));
    Tfm_AlipayTradeDlg dialog(*alipay, tpkAlipay, 88, 100, true);
    dialog.show();
    test::shot(dialog, "AlipayTradeDlgCoupons");
    EXPECT_TRUE(dialog.CouponsShown());
    EXPECT_EQ(dialog.Label_Coupon_Discount->text(), QStringLiteral("全场 8.5 折"));
    EXPECT_EQ(dialog.Label_Money->text(), QStringLiteral("88.00 "));
    int shown = 0;
    // isVisibleTo asks whether a frame is hidden within the dialog, whatever the state of the
    // dialog's own window.
    for (Tfrm_AlipaySimpleItemCoupon *frame : dialog.Frames)
        shown += frame->isVisibleTo(&dialog) ? 1 : 0;
    EXPECT_EQ(shown, 10);
    // The frames keep the order of the coupons: index 9 is 100 + 9, the last of the ten shown.
    EXPECT_EQ(dialog.Frames[9]->Label_Name->text(), QStringLiteral("券109"));
    EXPECT_EQ(dialog.Frames[0]->Label_ItemSet->text(), QStringLiteral("洗剪吹(1x38)"));

    // WeChat Pay never shows coupons.
    Tfm_AlipayTradeDlg weChat(*alipay, tpkWeChatPay, 88, 100, true);
    EXPECT_TRUE(weChat.GroupBox_Coupon->isHidden());
    EXPECT_EQ(weChat.GroupBox_Code->title(), QStringLiteral("1.扫入(或录入)微信钱包付款码"));
}

TEST(QRCodeReader, APaymentCodeIsDecodedFromAPicture)
{
    const QImage picture(QStringLiteral(QUELLIX_WALLET_TEST_DATA "/paycode.png"));
    // A missing or unreadable file gives a null image; stopping here keeps that apart from a
    // decoding error.
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QRCodeDecoder::Decode(picture), QStringLiteral("284763190254718365"));
    // Scaled up as a camera would see it, on a grey background.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(200, 200, 200));
    QPainter painter(&frame);
    painter.drawImage(QRect(200, 120, 240, 240), picture);
    // Painting has to be finished before the image is read by the decoder.
    painter.end();
    EXPECT_EQ(QRCodeDecoder::Decode(frame), QStringLiteral("284763190254718365"));
    EXPECT_EQ(QRCodeDecoder::Decode(QImage(64, 64, QImage::Format_RGB32)), QString());
}

TEST(QRCodeReader, TheReaderTakesACodeSeenTwiceOrTypedAndIsKeptBetweenScans)
{
    test::onNextModal<Tfm_QRCodeDistinguish>([](Tfm_QRCodeDistinguish *reader) {
        reader->FrameDecoded(QStringLiteral("A1"));
        EXPECT_TRUE(reader->isVisible()) << "one glimpse does not end the scan";
        reader->FrameDecoded(QStringLiteral("B2"));
    });
    EXPECT_EQ(Tfm_QRCodeDistinguish::Scan(QStringLiteral("扫描‘支付宝’付款二维码")), QStringLiteral("A1"));
    Tfm_QRCodeDistinguish *kept = Tfm_QRCodeDistinguish::Kept();
    ASSERT_NE(kept, nullptr);
    test::onNextModal<Tfm_QRCodeDistinguish>([](Tfm_QRCodeDistinguish *reader) {
        test::shot(*reader, "QRCodeDistinguish");
        QTest::keyClicks(reader->Edit_Code, QStringLiteral("99887766"));
        QTest::keyClick(reader->Edit_Code, Qt::Key_Return);
    });
    EXPECT_EQ(Tfm_QRCodeDistinguish::Scan(QString()), QStringLiteral("99887766"));
    // The same pointer shows that the second scan reused the window, and the title set by the
    // first scan is still there.
    EXPECT_EQ(Tfm_QRCodeDistinguish::Kept(), kept);
    EXPECT_EQ(kept->windowTitle(), QStringLiteral("扫描‘支付宝’付款二维码"));
    test::onNextModal<Tfm_QRCodeDistinguish>([](Tfm_QRCodeDistinguish *reader) { reader->reject(); });
    // A rejected scan returns an empty string, not an exception, so callers have to test for it.
    EXPECT_EQ(Tfm_QRCodeDistinguish::Scan(QString()), QString());
    // Frees the kept window so that it does not outlive the test.
    Tfm_QRCodeDistinguish::FreeQRCodeReader();
    EXPECT_EQ(Tfm_QRCodeDistinguish::Kept(), nullptr);
}

} // namespace
} // namespace quellix
