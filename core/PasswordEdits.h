#pragma once
// The editors of the password dialogs. In their editors what is typed appears in upper case,
// folded to the ASCII that the accounts table holds, and a password may show each character
// as "°".

class QLineEdit;

void ForceAsciiUpper(QLineEdit* edit);
void MaskWithDegrees(QLineEdit* edit);
