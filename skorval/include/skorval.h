#pragma once
/* The C interface of libskorval.so, the orbit library shared by halvex and zenolt.
 *
 * The library owns the element database (one table shared by every running
 * program of the user on the same station directory), the element text formats,
 * orbit propagation, pass prediction and the drawing of tracking windows. Hosts call these
 * functions from their user-interface thread. Records cross the boundary by value; nothing
 * allocated on one side is freed on the other. No function throws: failures are
 * reported by results (0, -1 or an empty record).
 *
 * Times are calendar times (seconds since 1 January 1970, UTC, 32 bits) or
 * system-time records in UTC. A calendar time's 32 bits are unsigned: the bytes
 * of every time before 2038 are those a signed field would hold, and the field
 * reaches February 2106 where a signed one would wrap in January 2038. Hosts
 * built when the field was signed read the same bytes until 2038.
 * Longitudes are positive towards the west.
 *
 * Environment variables read when the library first starts:
 *   KELMORTH_HOME          the station directory that holds TRACK.SAT, URLLIST.TXT
 *                          and the maps (the programs export it at start-up).
 *                          Each station directory has its own shared table.
 *   XDG_RUNTIME_DIR        the user's private runtime directory; the shared table
 *                          lives in its "kelmorth" folder (else in
 *                          /tmp/kelmorth-<uid>, made private to the user).
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One slot of the element table; also the block SkorvalGetSatData copies out.
 * Little-endian, 88 bytes; the offsets are part of the interface.
 *
 * Catalogue numbers run to 999 999 999. A number up to 65535 stands at offset
 * 10, where every reader has always looked, and the four bytes at 26 are zero.
 * A larger number cannot stand there: offset 10 then holds 0 (no real
 * satellite, so older readers match nothing to it) and offsets 26..29 hold the
 * full number as a little-endian 32-bit value. The full number is the one at
 * 26 when that is not zero, else the one at 10. TRACK.SAT's 80-byte records
 * have no room for it: a file holding such a number carries, after its 64
 * records, 64 little-endian 32-bit full numbers (0 for the others); readers of
 * the records alone read the first 5120 bytes as before. */
typedef struct SatElements {
    char name[10];                  /*  0 NUL-terminated */
    uint16_t catalogueNumber;       /* 10 1..65535, or 0 with the full number at 26 */
    int16_t epochYear;              /* 12 two digits, -1 marks an empty slot */
    uint8_t reserved1[2];           /* 14 zero */
    double epochDay;                /* 16 day of year with fraction, 1.0 = 1 January 00:00 */
    uint16_t elementSet;            /* 24 0 when unknown */
    uint8_t fullCatalogueNumber[4]; /* 26 little-endian; 0 when offset 10 holds the number */
    uint8_t reserved2[2];           /* 30 zero */
    double inclinationDeg;          /* 32 */
    double ascendingNodeDeg;        /* 40 right ascension of the ascending node */
    double eccentricity;            /* 48 */
    double argPerigeeDeg;           /* 56 */
    double meanAnomalyDeg;          /* 64 at epoch */
    double meanMotionRevPerDay;     /* 72 */
    double decayRevPerDay2;         /* 80 change of mean motion */
} SatElements;

/* Result of a pass search, 48 bytes. When no pass was found within the 7-day
 * horizon, rise and set lie 604800 seconds or more apart. */
typedef struct PassInfo {
    uint32_t riseTime;      /*  0 calendar time */
    uint32_t setTime;       /*  4 */
    uint32_t startTime;     /*  8 reaches the minimum elevation (the rise without one) */
    uint32_t endTime;       /* 12 falls below the minimum elevation (the set without one) */
    double maxElevationDeg; /* 16 */
    double riseAzimuthDeg;  /* 24 */
    double setAzimuthDeg;   /* 32 */
    uint8_t reserved[8];    /* 40 zero */
} PassInfo;

/* Azimuth (0 north, 90 east) and elevation, degrees; 16 bytes. */
typedef struct LookAngles {
    double azimuthDeg;
    double elevationDeg;
} LookAngles;

/* A system-time record in UTC. */
typedef struct SkorvalSystemTime {
    uint16_t year;
    uint16_t month;
    uint16_t dayOfWeek;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
} SkorvalSystemTime;

/* Where SkorvalDrawTrackWindow draws. Give either a painter or a pixel buffer.
 *
 *   painter   a QPainter* (passed as void*), active on the window, an image or a
 *             printer; the library draws with it and leaves its state as it was.
 *             The rectangle is in the painter's coordinates: for a window its
 *             client area, for a printer the page in device units.
 *   bits ...  used when painter is NULL: width × height pixels of 32 bits,
 *             0xffRRGGBB (QImage::Format_RGB32), rows top down, bytesPerLine
 *             apart, owned by the caller.
 *
 * On a screen the 634 × 484 picture is copied unscaled, centred in a rectangle
 * larger than it and at (0, 0) otherwise. With SKORVAL_PRINTER the picture gets
 * the date and time and is scaled to the largest size of its proportions that
 * fits the rectangle, at the surface's top-left corner. Texts need a
 * QGuiApplication in the process (for its fonts); without one the picture is
 * drawn without them. */
typedef struct SkorvalSurface {
    void* painter;
    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
} SkorvalSurface;

/* Right and bottom are exclusive: the width is right - left. */
typedef struct SkorvalRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
} SkorvalRect;

/* Display flags of the tracking-window functions. */
enum {
    SKORVAL_SHOW_GROUND_TRACK = 0x0001,
    SKORVAL_SHOW_FOOTPRINT = 0x0002,
    SKORVAL_SHOW_NAMES = 0x0004,
    SKORVAL_BEEP = 0x0008,
    SKORVAL_ALTERNATE_MAP = 0x0010,
    SKORVAL_PRINTER = 0x0020,
    SKORVAL_LOCAL_TIME = 0x0040,
    SKORVAL_ROW_LAT_LONG = 0x0100,
    SKORVAL_ROW_MAX = 0x0200,
    SKORVAL_ROW_RISE = 0x0400,
    SKORVAL_ROW_PASS = 0x0800,
    SKORVAL_CONFIGURABLE_SUMMARY = 0x1000
};

/* Update flags of SkorvalUpdateElements. */
enum {
    SKORVAL_UPDATE_EDIT = 0x01,
    SKORVAL_UPDATE_DATABASE = 0x02,
    SKORVAL_UPDATE_AMSAT = 0x04,
    SKORVAL_UPDATE_TWO_LINE = 0x08,
    SKORVAL_UPDATE_INTERNET = 0x10
};

/* Slot arguments are checked: a satellite slot outside 0..64 or not in use, or a
 * window slot that is not open, gives the neutral result (0, -1, an empty record,
 * or for SkorvalGetNextPass the "no pass" record) and touches nothing.
 *
 * The functions that ask the user (selection, Elements dialog, file choice,
 * confirmations, the internet location) show the library's own dialogs and
 * messages when the process has a QApplication and calls from its thread;
 * otherwise they end as if the user had cancelled.
 *
 * Internet updates (SKORVAL_UPDATE_INTERNET with the AMSAT, two-line or database
 * bit) fetch over HTTP, HTTPS (certificates verified) or FTP through the proxy
 * named by the environment (http_proxy, https_proxy, ftp_proxy, all_proxy,
 * no_proxy). The file lands in UPDATE.XXX in the current directory (the station
 * directory when that cannot be written). They block the calling thread, at most
 * 30 s to connect and 60 s of a stalled transfer. */

/* Tracking windows. A window slot is 0..19; -1 when all 20 are in use. Each slot
 * keeps its own copy of the map (TRACKMAP.BMP, or TRACKALT.BMP with
 * SKORVAL_ALTERNATE_MAP, from the station directory) on which the user location
 * and the ground tracks are painted; SkorvalReloadMap starts it afresh. */
int SkorvalInitializeWindow(uint32_t displayFlags);
int SkorvalCloseWindow(int windowSlot);
void SkorvalDrawTrackWindow(int windowSlot, uint32_t displayFlags, SkorvalSurface* target,
                            uint32_t time, const int satelliteSlots[6], const SkorvalRect* rect);
void SkorvalReloadMap(int windowSlot, uint32_t displayFlags);
int SkorvalGetWindowHeight(uint32_t displayFlags);

/* Observer and clock. */
void SkorvalSetUserLocation(double latitudeDeg, double westLongitudeDeg);
void SkorvalNewTime(void);
void SkorvalSetSlip(int slip);

/* Element database. A satellite slot is 0 (the Sun) to 64, -1 none. */
int SkorvalGetSatIndex(const char* name);
SatElements SkorvalGetSatData(const char* name);
int SkorvalSelectSatellite(char* nameBuffer, int leaveOutSun);
int SkorvalUpdateElements(uint32_t updateFlags);
void SkorvalAddSatellite(void);
int SkorvalDelSatellite(void);
void SkorvalExportElements(int amsat);

/* Positions and passes. */
LookAngles SkorvalGetSatPosition(int satelliteSlot, uint32_t time);
LookAngles SkorvalGetSatPosSys(int satelliteSlot, SkorvalSystemTime utc);
LookAngles SkorvalGetSatPosLoc(int satelliteSlot, double latitudeDeg, double westLongitudeDeg,
                               SkorvalSystemTime utc);
PassInfo SkorvalGetNextPass(int satelliteSlot, uint32_t time, double minElevationDeg,
                            int inProgress);
/* How fast the satellite's distance from the observer grows at a calendar time,
 * km/s (negative while it comes nearer); 0 for an unknown slot. A receiver
 * hears the satellite's f0 at f0 * (1 - rate / 299792.458). */
double SkorvalGetRangeRate(int satelliteSlot, uint32_t time);
uint32_t SkorvalGetRiseTime(int satelliteSlot);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>

static_assert(sizeof(SatElements) == 88);
static_assert(offsetof(SatElements, catalogueNumber) == 10);
static_assert(offsetof(SatElements, epochYear) == 12);
static_assert(offsetof(SatElements, epochDay) == 16);
static_assert(offsetof(SatElements, elementSet) == 24);
static_assert(offsetof(SatElements, inclinationDeg) == 32);
static_assert(offsetof(SatElements, ascendingNodeDeg) == 40);
static_assert(offsetof(SatElements, eccentricity) == 48);
static_assert(offsetof(SatElements, argPerigeeDeg) == 56);
static_assert(offsetof(SatElements, meanAnomalyDeg) == 64);
static_assert(offsetof(SatElements, meanMotionRevPerDay) == 72);
static_assert(offsetof(SatElements, decayRevPerDay2) == 80);
static_assert(sizeof(PassInfo) == 48);
static_assert(offsetof(PassInfo, maxElevationDeg) == 16);
static_assert(offsetof(PassInfo, setAzimuthDeg) == 32);
static_assert(sizeof(LookAngles) == 16);
static_assert(sizeof(SkorvalSystemTime) == 16);
#endif
