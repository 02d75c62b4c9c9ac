#pragma once
// The article list report "Listing des articles": the articles its caller shows, in the
// caller's order and filter, two columns to a page, each numbered from 1 at every run.

#include "db/Query.h"
#include "report/QueryDataSource.h"
#include "report/Report.h"

#include <QVariantMap>

class TfrmRptListArt1
{
public:
    explicit TfrmRptListArt1(db::Connection& connection);

    // The caller's statement and the values bound to it.
    void SetStatement(const QString& sql, const QVariantMap& params = {});

    report::Report& Report() { return report_; }

private:
    db::Query query_;
    report::QueryDataSource rows_;
    report::Report report_;
    QString sql_;
    QVariantMap params_;
    int lineNumber_ = 0;
};
