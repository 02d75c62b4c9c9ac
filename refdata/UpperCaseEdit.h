#pragma once
// Edit boxes whose text is kept in upper case as the operator types (labels, units).

class QLineEdit;

namespace refdata {

void MakeUpperCase(QLineEdit& edit);

} // namespace refdata
