/*
 * Three location dialogs that edit a private copy of the book or a single location and give their
 * results back only after an OK that passes the range checks, through accessors or a signal. The
 * shared helpers show degrees with two decimals and check a latitude in -90..90 and a longitude in
 * -180..180 with checkedNumber, which shows the range message and puts the focus on the bad field.
 * UserLocationDialog edits every row of the book. SetUserLocationDialog fills its name box from
 * the place list of the chosen area and sets its fields from a chosen place or a map click.
 * NewUserLocationDialog starts from a clicked position, and its name follows the chosen entry.
 */
#include "location_dialogs.h"

#include "range_check.h"
#include "tracking_host.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tracking {

namespace {

// Two decimals: 51.4779 shows as "51.48". Because OK reads the values back from the text, even an
// untouched value is stored rounded to hundredths.
QString degreesText(double value) {
    return QString::asprintf("%.2f", value);
}

// The buttons connect to &QDialog::accept and &QDialog::reject. Both are virtual, so the dialogs'
// overrides still run and OK passes through their range checks. The returned layout has no parent
// until the caller adds it. cancelOut lets a caller keep Cancel so it can disable it.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton** cancelOut = nullptr) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    if (cancelOut)
        *cancelOut = cancel;
    return row;
}

// Latitude and longitude of two fields, or nothing after the range message.
std::optional<MapPosition> checkedPosition(QLineEdit* latitude, QLineEdit* longitude) {
    // The latitude is checked first and the longitude only if it passes. Only one message appears,
    // and the focus goes to the first bad field.
    const auto lat = checkedNumber(latitude, -90.0, 90.0);
    if (!lat)
        return std::nullopt;
    const auto lon = checkedNumber(longitude, -180.0, 180.0);
    if (!lon)
        return std::nullopt;
    return MapPosition{*lat, *lon};
}

} // namespace

// The button group makes the radios exclusive and gives them ids 0 to kUserLocationCount-1. When
// book.current is outside that range no radio starts checked, and selectedEntry returns -1 until
// the user picks one. Names longer than kMaxBookNameLength are cut to fit.
UserLocationDialog::UserLocationDialog(const LocationBook& book, QWidget* parent)
    : QDialog(parent), m_book(book) {
    setWindowTitle(QStringLiteral("User Location"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Latitude"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Longitude"), this), 0, 3);
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < kUserLocationCount; ++k) {
        Row& r = m_rows[static_cast<std::size_t>(k)];
        const Location& e = book.entries[static_cast<std::size_t>(k)];
        r.radio = new QRadioButton(QString::number(k + 1), this);
        r.name = new QLineEdit(QString::fromStdString(e.name).left(kMaxBookNameLength), this);
        r.name->setMaxLength(kMaxBookNameLength);
        r.latitude = new QLineEdit(degreesText(e.latitudeDeg), this);
        r.longitude = new QLineEdit(degreesText(e.westLongitudeDeg), this);
        group->addButton(r.radio, k);
        r.radio->setChecked(book.current == k);
        grid->addWidget(r.radio, k + 1, 0);
        grid->addWidget(r.name, k + 1, 1);
        grid->addWidget(r.latitude, k + 1, 2);
        grid->addWidget(r.longitude, k + 1, 3);
    }
    m_optionsButton = new QPushButton(QStringLiteral("Options..."), this);
    // "Options..." stores the rows first, so edits are not lost, and then calls QDialog::accept
    // directly. This skips the override, which would check the rows a second time. m_options lets
    // the caller tell this close apart from OK.
    connect(m_optionsButton, &QPushButton::clicked, this, [this] {
        if (!storeRows())
            return;
        m_options = true;
        QDialog::accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QString::fromLatin1(kLongitudeConvention), this));
    QHBoxLayout* buttons = okCancelRow(this);
    buttons->insertWidget(0, m_optionsButton);
    layout->addLayout(buttons);
}

// -1 only when no radio is checked, which can happen when the book's current entry was out of
// range.
int UserLocationDialog::selectedEntry() const {
    for (int k = 0; k < kUserLocationCount; ++k) {
        if (m_rows[static_cast<std::size_t>(k)].radio->isChecked())
            return k;
    }
    return -1;
}

// Works on a copy and commits it only when every row passes. A bad row in the middle therefore
// leaves m_book untouched, with no half-stored edit, and the rows are checked in order so the
// focus lands on the first bad one. Names are not checked; they are only cut to length.
bool UserLocationDialog::storeRows() {
    LocationBook edited = m_book;
    for (int k = 0; k < kUserLocationCount; ++k) {
        const Row& r = m_rows[static_cast<std::size_t>(k)];
        const auto position = checkedPosition(r.latitude, r.longitude);
        if (!position)
            return false;
        Location& e = edited.entries[static_cast<std::size_t>(k)];
        e.name = r.name->text().left(kMaxBookNameLength).toStdString();
        e.latitudeDeg = position->latitudeDeg;
        e.westLongitudeDeg = position->westLongitudeDeg;
    }
    m_book = edited;
    return true;
}

// On a failed check the dialog stays open with the focus on the bad field.
void UserLocationDialog::accept() {
    if (storeRows())
        QDialog::accept();
}

// Starts from entry 0, the only entry this dialog sets. m_entryName keeps that entry's name so
// that every reload of an area's places can put it back as the edit text.
SetUserLocationDialog::SetUserLocationDialog(const LocationBook& book, const QString& placeListPath,
                                             QWidget* parent)
    : QDialog(parent), m_placeListPath(placeListPath), m_entryName(book.entries[0].name) {
    setWindowTitle(QStringLiteral("Set User Location"));
    setModal(false);
    m_latitude = new QLineEdit(degreesText(book.entries[0].latitudeDeg), this);
    m_longitude = new QLineEdit(degreesText(book.entries[0].westLongitudeDeg), this);
    m_name = new QComboBox(this);
    m_name->setEditable(true);
    m_name->setMinimumContentsLength(24);
    m_name->lineEdit()->setMaxLength(kMaxTypedNameLength);
    m_area = new QComboBox(this);
    for (const PlaceArea& a : kPlaceAreas)
        m_area->addItem(QString::fromLatin1(a.label));
    m_gps = new QPushButton(QStringLiteral("GPS..."), this);
    m_gps->setEnabled(trackingHost().hasGpsOptions());
    connect(m_gps, &QPushButton::clicked, this, [] { trackingHost().openGpsOptions(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Latitude :"), m_latitude);
    form->addRow(QStringLiteral("Longitude :"), m_longitude);
    form->addRow(QStringLiteral("Location Name"), m_name);
    form->addRow(QStringLiteral("Location Area"), m_area);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QString::fromLatin1(kLongitudeConvention), this));
    QHBoxLayout* buttons = okCancelRow(this, &m_cancel);
    buttons->insertWidget(0, m_gps);
    layout->addLayout(buttons);
    // A first-time user must choose a place before tracking starts.
    m_cancel->setEnabled(book.locationSet);

    // Loads the first area at start. activated is sent only for user choices, so the
    // setCurrentIndex inside chooseArea does not run chooseArea again.
    chooseArea(0);
    connect(m_area, &QComboBox::activated, this, &SetUserLocationDialog::chooseArea);
    connect(m_name, &QComboBox::activated, this, &SetUserLocationDialog::placeChosen);
}

// An index past the end takes the last area and a negative one takes the first. The name box is
// refilled in the order of m_places, so a box index is also a place index. The edit text goes back
// to entry 0's name, so a name typed before changing area is replaced.
void SetUserLocationDialog::chooseArea(int index) {
    const std::size_t i =
        static_cast<std::size_t>(std::clamp(index, 0, int(kPlaceAreas.size()) - 1));
    if (m_area->currentIndex() != int(i))
        m_area->setCurrentIndex(int(i));
    m_places = readPlaceList(m_placeListPath, kPlaceAreas[i].code);
    m_name->clear();
    for (const Place& p : m_places)
        m_name->addItem(QString::fromStdString(p.name));
    m_name->setEditText(QString::fromStdString(m_entryName));
}

// An editable combo box can add a name the user typed as an item after the places. Such an index
// has no place, so it is ignored and the fields keep their values.
void SetUserLocationDialog::placeChosen(int index) {
    if (index < 0 || std::size_t(index) >= m_places.size())
        return;
    setPosition(m_places[std::size_t(index)].latitudeDeg,
                m_places[std::size_t(index)].westLongitudeDeg);
}

// Overwrites whatever was typed, at two decimals. Nothing is range-checked until OK.
void SetUserLocationDialog::setPosition(double latitudeDeg, double westLongitudeDeg) {
    m_latitude->setText(degreesText(latitudeDeg));
    m_longitude->setText(degreesText(westLongitudeDeg));
}

// The location leaves only through locationChosen, which is sent before the dialog closes. The
// dialog itself keeps nothing.
void SetUserLocationDialog::accept() {
    const auto position = checkedPosition(m_latitude, m_longitude);
    if (!position)
        return;
    Location chosen;
    chosen.name = m_name->currentText().left(kMaxTypedNameLength).toStdString();
    chosen.latitudeDeg = position->latitudeDeg;
    chosen.westLongitudeDeg = position->westLongitudeDeg;
    emit locationChosen(chosen);
    QDialog::accept();
}

// Escape and the window's close button also come here. While no location has been set, the dialog
// closes only through a valid OK.
void SetUserLocationDialog::reject() {
    if (m_cancel->isEnabled())
        QDialog::reject();
}

// The list shows "1 : name" for each entry. Calling setCurrentRow(0) after the connection runs the
// lambda once, so the name starts as entry 0's name. Latitude and longitude keep the clicked
// position whichever row is chosen.
NewUserLocationDialog::NewUserLocationDialog(const LocationBook& book, MapPosition clicked,
                                             QWidget* parent)
    : QDialog(parent), m_book(book) {
    setWindowTitle(QStringLiteral("New User Location"));
    m_list = new QListWidget(this);
    for (int k = 0; k < kUserLocationCount; ++k)
        m_list->addItem(QStringLiteral("%1 : %2").arg(k + 1).arg(
            QString::fromStdString(book.entries[static_cast<std::size_t>(k)].name)));
    m_name = new QLineEdit(this);
    m_name->setMaxLength(kMaxBookNameLength);
    m_latitude = new QLineEdit(degreesText(clicked.latitudeDeg), this);
    m_longitude = new QLineEdit(degreesText(clicked.westLongitudeDeg), this);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < kUserLocationCount)
            m_name->setText(QString::fromStdString(m_book.entries[std::size_t(row)].name)
                                .left(kMaxBookNameLength));
    });
    m_list->setCurrentRow(0);

    auto* locations = new QPushButton(QStringLiteral("Locations..."), this);
    // The dialog closes as rejected. The caller tells this apart from Cancel through
    // locationsRequested.
    connect(locations, &QPushButton::clicked, this, [this] {
        m_locations = true;
        reject();
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name :"), m_name);
    form->addRow(QStringLiteral("Latitude :"), m_latitude);
    form->addRow(QStringLiteral("Longitude :"), m_longitude);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QString::fromLatin1(kLongitudeConvention), this));
    QHBoxLayout* buttons = okCancelRow(this);
    buttons->insertWidget(0, locations);
    layout->addLayout(buttons);
}

// With no current row (-1) this gives entry 0.
int NewUserLocationDialog::selectedEntry() const {
    return std::clamp(m_list->currentRow(), 0, kUserLocationCount - 1);
}

// m_location is written only on a valid OK; after a rejection it keeps its default value.
void NewUserLocationDialog::accept() {
    const auto position = checkedPosition(m_latitude, m_longitude);
    if (!position)
        return;
    m_location.name = m_name->text().left(kMaxBookNameLength).toStdString();
    m_location.latitudeDeg = position->latitudeDeg;
    m_location.westLongitudeDeg = position->westLongitudeDeg;
    QDialog::accept();
}

} // namespace tracking
