// The call-log filter's model with a country: the numbers' other forms
// are worked out on a worker thread, the rows found are the same before and
// after they arrive, and nothing reaches a model destroyed while its worker
// runs.
#include "app/calllog/CallFilterModel.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QtTest/QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/calllog/CallLogTable.h"

namespace {

struct Log {
    std::vector<std::string> numbers;
    QStandardItemModel rows;

    explicit Log(std::vector<std::string> list) : numbers(std::move(list)), rows(static_cast<int>(numbers.size()), 1) {}
    std::unique_ptr<CallFilterModel> Filter() {
        auto model = std::make_unique<CallFilterModel>([this](std::size_t column, std::size_t row) -> std::string_view {
            return column == CALL_LOG_NUMBER ? std::string_view(numbers[row - 1]) : std::string_view();
        });
        model->setSourceModel(&rows);
        return model;
    }
};

TEST(CallFilterModelTest, FindsTheSameRowsBeforeAndAfterTheWorkersForms) {
    Log log({"+44 1632 960333", "01632 960999", "0044 1632 960444", "+49 30 1234567", "999"});
    auto filter = log.Filter();
    bool prepared = false;
    filter->OnFormsPrepared([&] { prepared = true; });
    filter->SetNumberForms(NumberForms("GB"));
    filter->SetFilterText("01632 960");
    EXPECT_EQ(filter->rowCount(), 3);  // found by forms worked out on the way
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared; }, 10000));
    filter->SetFilterText("01632 9604");
    EXPECT_EQ(filter->rowCount(), 1);
    filter->SetFilterText("01632 960");
    EXPECT_EQ(filter->rowCount(), 3);

    // The same country again changes nothing; another one works out anew.
    prepared = false;
    filter->SetNumberForms(NumberForms("gb"));
    filter->SetNumberForms(NumberForms("DE"));
    filter->SetFilterText("030 123");
    EXPECT_EQ(filter->rowCount(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prepared; }, 10000));
    EXPECT_EQ(filter->rowCount(), 1);
}

TEST(CallFilterModelTest, DestroyedWhileItsWorkerRunsNothingReachesIt) {
    std::vector<std::string> numbers;
    for (int i = 0; i < 200000; ++i) numbers.push_back("01632 " + std::to_string(100000 + i));
    Log log(std::move(numbers));
    bool prepared = false;
    {
        auto filter = log.Filter();
        filter->OnFormsPrepared([&] { prepared = true; });
        filter->SetNumberForms(NumberForms("GB"));
    }
    QTest::qWait(50);  // nothing is delivered to the model that is gone
    EXPECT_FALSE(prepared);
}

}  // namespace
