#pragma once

#include "CommissionFixture.h"

namespace quellix::test {

// A month of settled bills: Ann and Bo of the stylists, Cy of the
// assistants. Stylists' bands: [0, 1000) 5 %, [1000, 3000) 8 %,
// [3000, 10000) 10 %.
//   bill 1 (Jan 3):  hair 600 (Ann), lotion 200 (Ann)
//   bill 2 (Jan 10): hair 800, Ann 500 designated, Bo 300
//   card issue (Jan 15): Ann 400, booked as the card service item
//   bill 3 (Jan 20, voided): hair 1000 (Ann)
//   bill 4 (Feb 2): hair 900 (Ann), next month
//   bill 5 (Jan 22, not settled): hair 700 (Cy)
class MonthTest : public CommissionTest
{
protected:
    void SetUp() override
    {
        CommissionTest::SetUp();
        stylists = addJob(QStringLiteral("01"));
        assistants = addJob(QStringLiteral("02"));
        ann = addEmployee(stylists);
        bo = addEmployee(stylists);
        cy = addEmployee(assistants);
        services = addCategory(QStringLiteral("31"));
        products = addCategory(QStringLiteral("41"), 4);
        hair = addItem(services);
        lotion = addItem(products, 1);
        cardService = addItem(services);
        addBand(true, stylists, rate(0, 1000, 5));
        addBand(true, stylists, rate(1000, 3000, 8));
        addBand(true, stylists, rate(3000, 10000, 10));

        const int first = addBill(at(3));
        addServing(addLine(first, hair, 600), ann, 600);
        addServing(addLine(first, lotion, 200), ann, 200);
        const int second = addBill(at(10));
        const int line = addLine(second, hair, 800);
        addServing(line, ann, 500, true);
        addServing(line, bo, 300);
        cardGain = addCardGain(QDate(2026, 1, 15), ann, cardService, 400, 20);
        addServing(addLine(addBill(at(20), 1, true, 1), hair, 1000), ann, 1000);
        addServing(addLine(addBill(QDateTime(QDate(2026, 2, 2), QTime(10, 0))), hair, 900), ann, 900);
        addServing(addLine(addBill(at(22), 1, false), hair, 700), cy, 700);
    }

    int stylists = 0, assistants = 0, ann = 0, bo = 0, cy = 0;
    int services = 0, products = 0, hair = 0, lotion = 0, cardService = 0, cardGain = 0;
};

} // namespace quellix::test
