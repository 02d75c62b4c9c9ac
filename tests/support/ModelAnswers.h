#pragma once
// What a grid's model answers for an index that is none of its cells.

#include <QAbstractItemModel>

#include <gtest/gtest.h>

// Whether the model answers nothing for the index, in every role up to the first of the user's.
inline ::testing::AssertionResult AnswersNothing(const QAbstractItemModel& model, const QModelIndex& index)
{
    for (int role = 0; role <= Qt::UserRole; ++role) {
        const QVariant value = model.data(index, role);
        if (value.isValid())
            return ::testing::AssertionFailure() << "role " << role << " gives " << value.toString().toStdString();
    }
    return ::testing::AssertionSuccess();
}
