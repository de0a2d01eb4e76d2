#pragma once
// The user-location dialogs: "User Location" (the six entries of the book and
// which one is used), "Set User Location" (modeless, fed by the place list and by
// clicks on a tracking window's map; it sets entry 0) and "New User Location"
// (a double click on the map stored into an entry). Each keeps its values until
// OK, where typed latitudes and longitudes are checked against their ranges.
//
// Owned by the user-interface thread.

#include "tracking/location_book.h"

#include <QDialog>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tracking {

inline constexpr const char* kLongitudeConvention =
    "North and West Positive. South and East Negative.";

class UserLocationDialog : public QDialog {
    Q_OBJECT
public:
    UserLocationDialog(const LocationBook& book, QWidget* parent = nullptr);

    // The book as edited (entries 0-5); valid after OK.
    LocationBook book() const { return m_book; }
    // The entry whose radio is set, or -1.
    int selectedEntry() const;
    // "Options..." was chosen: the rows are kept, the current entry is not changed.
    bool optionsRequested() const { return m_options; }

    QRadioButton* radio(int row) const { return m_rows[row].radio; }
    QLineEdit* nameField(int row) const { return m_rows[row].name; }
    QLineEdit* latitudeField(int row) const { return m_rows[row].latitude; }
    QLineEdit* longitudeField(int row) const { return m_rows[row].longitude; }
    QPushButton* optionsButton() const { return m_optionsButton; }

    void accept() override;

private:
    bool storeRows();

    struct Row {
        QRadioButton* radio = nullptr;
        QLineEdit* name = nullptr;
        QLineEdit* latitude = nullptr;
        QLineEdit* longitude = nullptr;
    };
    LocationBook m_book;
    std::array<Row, kUserLocationCount> m_rows;
    QPushButton* m_optionsButton = nullptr;
    bool m_options = false;
};

class SetUserLocationDialog : public QDialog {
    Q_OBJECT
public:
    SetUserLocationDialog(const LocationBook& book, const QString& placeListPath,
                          QWidget* parent = nullptr);

    // A map click: fills latitude and longitude.
    void setPosition(double latitudeDeg, double westLongitudeDeg);
    // Loads the place list for the area at index 0-3 ("All Areas", "UK", ...).
    void chooseArea(int index);

    QLineEdit* latitudeField() const { return m_latitude; }
    QLineEdit* longitudeField() const { return m_longitude; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* areaBox() const { return m_area; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* gpsButton() const { return m_gps; }

    void accept() override;
    // Refused while Cancel is disabled (Escape and the window's close button too).
    void reject() override;

signals:
    // OK: the location for entry 0.
    void locationChosen(const tracking::Location& location);

private:
    void placeChosen(int index);

    QString m_placeListPath;
    std::string m_entryName;
    std::vector<Place> m_places;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QComboBox* m_name = nullptr;
    QComboBox* m_area = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_gps = nullptr;
};

class NewUserLocationDialog : public QDialog {
    Q_OBJECT
public:
    NewUserLocationDialog(const LocationBook& book, MapPosition clicked, QWidget* parent = nullptr);

    int selectedEntry() const;
    // What OK stores into the selected entry.
    Location location() const { return m_location; }
    // "Locations..." was chosen instead of OK.
    bool locationsRequested() const { return m_locations; }

    QListWidget* entryList() const { return m_list; }
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* latitudeField() const { return m_latitude; }
    QLineEdit* longitudeField() const { return m_longitude; }

    void accept() override;

private:
    LocationBook m_book;
    Location m_location;
    bool m_locations = false;
    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
};

} // namespace tracking
