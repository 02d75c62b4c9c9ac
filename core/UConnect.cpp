/*
 * Lets the user choose and test a database location, then moves the main connection to it.
 * ChosenDatabase turns the folder, the optional server address and the year into a work folder,
 * its Data/ subfolder and the year's file path. Tester pings a server address, then opens and
 * drops a throwaway connection through TrialConnectionRefusal. Only a successful test enables OK,
 * and any edit disables it again through showChanged. OK writes the choice into the global paths,
 * reopens the main database and reads the establishment record. The server choice and address are
 * saved to the settings file whenever the dialog ends.
 */
#include "core/UConnect.h"

#include "core/Action.h"
#include "core/Establishment.h"
#include "core/FileDialogs.h"
#include "core/StatusPanel.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/global.h"
#include "db/Connection.h"
#include "platform/IniFile.h"
#include "platform/Network.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The year list runs from 2000 to 2099, and a year's combo index is its offset from FirstYear:
// 2024 sits at index 24.
constexpr int FirstYear = 2000;
constexpr int LastYear = 2099;
// How long, in milliseconds, a server address has to answer the echo before it counts as
// unreachable.
constexpr int EchoTimeoutMs = 1000;
// The path box shows an ordinary path of this many characters whole.
constexpr int PathChars = 60;
// Section of the settings file that holds the server choice and the address.
const QString Param = QStringLiteral("PARAM");

QString cannotConnect(const QString& path)
{
    return QStringLiteral("Impossible de se connecter à la base de données :\rBase de données : ") + path;
}

// A dotted part counts when it has 1 to 3 ASCII digits and is at most 255: "08" and "255" pass,
// while "256", "" and "1a" fail.
bool isByte(const QString& part)
{
    if (part.isEmpty() || part.size() > 3)
        return false;
    for (const QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return part.toInt() <= 255;
}

} // namespace

bool IsIPAddress(const QString& text)
{
    // Exactly four parts: the first three must end at a dot, and everything after the third dot is
    // the fourth, so "10.0.0.1.5" gives "1.5" as its last part and fails, while "1.2.3" fails for
    // lack of a third dot.
    QStringList parts;
    qsizetype start = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype point = text.indexOf(QLatin1Char('.'), start);
        if (point < 0)
            return false;
        parts << text.mid(start, point - start);
        start = point + 1;
    }
    parts << text.mid(start);
    return std::all_of(parts.begin(), parts.end(), isByte);
}

DatabaseLocation ChosenDatabase(const QString& folder, const QString& address, std::int16_t year)
{
    // With an address, the path is the address, a colon, then the data folder and the year's file
    // name; without one it is the file path alone.
    const QString workDir = WithTrailingSlash(folder);
    const QString dataDir = workDir + QStringLiteral("Data/");
    const QString file = dataDir + YearDatabaseFileName(year);
    return {workDir, dataDir, address.isEmpty() ? file : address + QLatin1Char(':') + file};
}

QString TrialConnectionRefusal(const QString& protocol, const QString& path, const QString& address)
{
    // An empty result means success. A connection is opened with the program's account and dropped
    // at once; a db::Error becomes a message that starts with ConnectionFailureLine's line and
    // ends with the error text when that line is not empty, and is otherwise the plain
    // cannot-connect line.
    try {
        const WaitCursor wait;
        ConnectWithProgramAccount(protocol, path)->disconnect();
    } catch (const db::Error& e) {
        const QString failure = ConnectionFailureLine(e.kind(), address);
        if (!failure.isEmpty())
            return failure + QLatin1Char('\r') + cannotConnect(path) + QLatin1Char('\r') + e.text();
        return cannotConnect(path);
    }
    return {};
}

TfrmConnect::TfrmConnect(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral("Connection"));

    auto* header = new QLabel(QStringLiteral("Détails sur la base de données"), this);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);

    cmbServer = new QComboBox(this);
    cmbServer->setObjectName(QStringLiteral("cmbServer"));
    cmbServer->addItems({QStringLiteral("Local"), QStringLiteral("Distant")});
    lMonoPoste = new QLabel(QStringLiteral("Monoposte"), this);
    lMonoPoste->setObjectName(QStringLiteral("lMonoPoste"));
    lMonoPoste->setFont(bold);

    lAdr = new QLabel(QStringLiteral("Adresse : "), this);
    lAdr->setObjectName(QStringLiteral("lAdr"));
    edAdrIP = new QLineEdit(this);
    edAdrIP->setObjectName(QStringLiteral("edAdrIP"));
    edAdrIP->setWhatsThis(QStringLiteral("L'adresse IP ou le Nom de l'ordinateur ou se trouve la base de données"));

    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setWhatsThis(QStringLiteral("Le disque et le dossier ou se trouve la base de données"));
    // The box's own width holds 17 times "x" beside its frame and margins; it is widened by as
    // many more as the path needs.
    const int x = edPath->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    // With PathChars at 60, the minimum width is the box's size hint plus 43 widths of "x".
    edPath->setMinimumWidth(edPath->sizeHint().width() + (PathChars - 17) * x);
    btnPath = new QToolButton(this);
    btnPath->setObjectName(QStringLiteral("btnPath"));
    btnPath->setText(QStringLiteral("..."));
    btnPath->setToolTip(QStringLiteral("Sélectionner le chemin de la base de données"));

    cmbDossier = new QComboBox(this);
    cmbDossier->setObjectName(QStringLiteral("cmbDossier"));
    cmbExer = new QComboBox(this);
    cmbExer->setObjectName(QStringLiteral("cmbExer"));

    btnConnect = new QPushButton(QStringLiteral("Tester"), this);
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnConnect->setToolTip(QStringLiteral("Tester la connection à la base de données indiquée"));
    btnConnect->setAutoDefault(false);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // OK starts disabled; only a successful test enables it.
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    btCancel = new QPushButton(QStringLiteral("Annuler"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Serveur : "), this), 0, 0);
    grid->addWidget(cmbServer, 0, 1);
    grid->addWidget(lMonoPoste, 0, 2);
    grid->addWidget(lAdr, 1, 0);
    grid->addWidget(edAdrIP, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Chemin : "), this), 2, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(edPath, 1);
    pathRow->addWidget(btnPath);
    grid->addLayout(pathRow, 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Dossier : "), this), 3, 0);
    grid->addWidget(cmbDossier, 3, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Exercice : "), this), 4, 0);
    grid->addWidget(cmbExer, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnConnect);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btCancel);

    auto* stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    pnlLogin = new TStatusPanel(80, Qt::AlignLeft, stBar);
    pnlYear = new TStatusPanel(50, Qt::AlignHCenter, stBar);
    stBar->addWidget(pnlLogin);
    stBar->addWidget(pnlYear);
    // A third, empty panel takes up the rest of the bar.
    stBar->addWidget(new TStatusPanel(100, Qt::AlignLeft, stBar), 1);

    auto* column = new QVBoxLayout(this);
    column->addWidget(header);
    column->addLayout(grid);
    column->addLayout(buttons);
    column->addWidget(stBar);

    connect(btnPath, &QToolButton::clicked, this, &TfrmConnect::btnPathClick);
    connect(btnConnect, &QPushButton::clicked, this, &TfrmConnect::btnConnectClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmConnect::btnOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every choice widget feeds showChanged, so any edit made after a test disables OK again, and
    // so do FormShow's own changes.
    connect(cmbServer, &QComboBox::currentIndexChanged, this, &TfrmConnect::showChanged);
    connect(edAdrIP, &QLineEdit::textChanged, this, &TfrmConnect::showChanged);
    connect(edPath, &QLineEdit::textChanged, this, &TfrmConnect::showChanged);
    connect(cmbDossier, &QComboBox::currentIndexChanged, this, &TfrmConnect::showChanged);
    connect(cmbExer, &QComboBox::currentIndexChanged, this, &TfrmConnect::showChanged);
}

void TfrmConnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show that the program asked for refills the fields; a spontaneous show from the
    // window system keeps the user's edits.
    if (!event->spontaneous())
        FormShow();
}

void TfrmConnect::FormShow()
{
    using namespace global;
    // The list is rebuilt on each show, so showing the dialog again never duplicates the years.
    cmbExer->clear();
    for (int year = FirstYear; year <= LastYear; ++year)
        cmbExer->addItem(QString::number(year));

    // The year of the open file's name when it ends with one, else the financial year.
    const QString fileYear = QFileInfo(DbPath).completeBaseName().right(4);
    // The last four characters of the base name are used when IsNumber accepts them, so a file
    // "ABC2023.fdb" gives 2023; any other name falls back to ExerciseYear.
    const int year = IsNumber(fileYear) ? fileYear.toInt() : ExerciseYear;
    // A year outside 2000 to 2099 leaves no year selected, which chosenDatabase later refuses.
    cmbExer->setCurrentIndex(year >= FirstYear && year <= LastYear ? year - FirstYear : -1);

    cmbServer->setEnabled(NetworkMode);
    lMonoPoste->setVisible(!NetworkMode);
    edPath->setText(DbWorkDir);

    const platform::IniFile settings(AppSettingsPath);
    // The stored server choice is clamped to 0 (Local) or 1 (Distant).
    cmbServer->setCurrentIndex(std::clamp(settings.ReadInteger(Param, QStringLiteral("SERVER"), 0), 0, 1));
    edAdrIP->setText(settings.ReadString(Param, QStringLiteral("IP_ADR"), QString()));
    // Without NetworkMode the box is disabled and forced to Local, whatever was stored.
    if (!NetworkMode)
        cmbServer->setCurrentIndex(0);
    // Called directly because setCurrentIndex and setText emit nothing when the value is
    // unchanged, and OK must still start disabled.
    showChanged();

    pnlLogin->setText(CurrentLogin);
    pnlYear->setText(QString::number(ExerciseYear));
}

// Any change of a choice: OK waits for a new test; the address only for a server.
void TfrmConnect::showChanged()
{
    btnOk->setEnabled(false);
    lAdr->setEnabled(distant());
    edAdrIP->setEnabled(distant());
}

bool TfrmConnect::distant() const
{
    return cmbServer->currentIndex() == 1;
}

void TfrmConnect::btnPathClick()
{
    // An empty result, as from a cancelled folder dialog, keeps the old path.
    const QString folder = ChooseFolder(this, QStringLiteral("Choisir le chemin de la BDD"), edPath->text());
    if (!folder.isEmpty())
        edPath->setText(WithTrailingSlash(folder));
}

bool TfrmConnect::checkAddress(const QString& refusedText)
{
    // The trimmed address is written back even for Local, but it is only checked for a server.
    const QString address = edAdrIP->text().trimmed();
    if (address != edAdrIP->text())
        edAdrIP->setText(address);
    if (!distant())
        return true;
    QString refusal;
    // A missing address has its own message; a malformed one gets refusedText, so Tester and OK
    // can word it differently.
    if (address.isEmpty())
        refusal = QStringLiteral("L'adresse du serveur est manquante !");
    else if (!IsIPAddress(address))
        refusal = refusedText;
    if (refusal.isEmpty())
        return true;
    ShowInfo(refusal);
    // Focus returns to the address field so it can be corrected.
    edAdrIP->setFocus();
    return false;
}

std::optional<DatabaseLocation> TfrmConnect::chosenDatabase()
{
    // Index -1 means no year is selected, as left by FormShow when the file's year was out of
    // range.
    if (cmbExer->currentIndex() < 0) {
        ShowInfo(QStringLiteral("L'exercice est manquant !"));
        cmbExer->setFocus();
        return std::nullopt;
    }
    // The address goes into the path only for a server.
    return ChosenDatabase(edPath->text(), distant() ? edAdrIP->text() : QString(),
                          static_cast<std::int16_t>(FirstYear + cmbExer->currentIndex()));
}

void TfrmConnect::btnConnectClick()
{
    if (!checkAddress(QStringLiteral("L'adresse indiquée est incorrecte !")))
        return;
    // A server has to answer an echo within EchoTimeoutMs before its database is tried.
    if (distant()) {
        bool answers = false;
        {
            const WaitCursor wait;
            answers = platform::EchoHost(edAdrIP->text(), EchoTimeoutMs);
        }
        if (!answers) {
            ShowInfo(QStringLiteral("Impossible d'atteindre l'adresse indiquée !"));
            edAdrIP->setFocus();
            return;
        }
    }
    const std::optional<DatabaseLocation> location = chosenDatabase();
    if (!location)
        return;

    // The choice is tried on a connection of its own; the program's paths stay as they are
    // until OK switches over.
    const QString refusal = TrialConnectionRefusal(
        QString::fromLatin1(distant() || global::NetworkMode ? db::RemoteProtocol : db::EmbeddedProtocol),
        location->path, distant() ? edAdrIP->text() : QString());
    // The trial used the remote protocol for a server or a networked installation and the embedded
    // one otherwise; a refusal is shown and OK stays disabled.
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    ShowInfo(QStringLiteral("Pelmora peut se connecter à cette base de données."));
    btnOk->setEnabled(true);
}

void TfrmConnect::btnOkClick()
{
    using namespace global;
    // The same checks as Tester, with OK's own wording; no echo and no trial connection are made
    // here.
    if (!checkAddress(QStringLiteral("L'adresse du serveur est incorrecte !")))
        return;
    const std::optional<DatabaseLocation> location = chosenDatabase();
    if (!location)
        return;
    // OpenDatabase is given no location, so the globals take the new choice before the reopen;
    // ServerAddress is emptied for Local.
    DbWorkDir = location->workDir;
    DbDataDir = location->dataDir;
    DbFileName = YearDatabaseFileName(static_cast<std::int16_t>(FirstYear + cmbExer->currentIndex()));
    DbPath = location->path;
    ServerAddress = distant() ? edAdrIP->text() : QString();

    // A failure, whether a false return or a db::Error, is shown the same way and the dialog stays
    // open.
    try {
        bool opened = false;
        {
            const WaitCursor wait;
            dm_.CloseDatabase();
            opened = dm_.OpenDatabase();
        }
        if (!opened) {
            ShowInfo(cannotConnect(DbPath));
            return;
        }
        // ExerciseYear changes only after the open succeeded.
        ExerciseYear = static_cast<std::int16_t>(FirstYear + cmbExer->currentIndex());
        const std::unique_ptr<TfrmInfos> progress =
            TfrmInfos::ShowProgress(QStringLiteral("Vous êtes connecté à la base de données : ") + DbPath, -1);
        // The establishment is read from the newly opened database, with town and stamp taken from
        // its record.
        ReadEstablishment(dm_.MAIN_DB, TownAndStamp::FromRecord);
        // The message stays up for two seconds, then goes when progress leaves scope.
        Pause(2000);
    } catch (const db::Error&) {
        ShowInfo(cannotConnect(DbPath));
        return;
    }
    accept();
}

void TfrmConnect::done(int result)
{
    // Runs for every ending, whether OK, Annuler, Esc or the close box, so the server choice and
    // address are saved even when nothing was switched.
    platform::IniFile settings(global::AppSettingsPath);
    settings.WriteInteger(Param, QStringLiteral("SERVER"), cmbServer->currentIndex());
    settings.WriteString(Param, QStringLiteral("IP_ADR"), edAdrIP->text());
    QDialog::done(result);
}
