#pragma once

#include <array>

#include "widgets/EntryBox.h"

namespace varnox::screens {

// What the PMT set-up window shows of each of its board cells.
enum class PmtItemKind {
    AutoOffset,  // chkEnableAutoOffset: a disable bit
    AutoGain,    // chkEnableAutoGain: a disable bit
    Offset,      // magnitude, with its sign in B57
    Entry,       // an entry, showing the value in its form (a gain entry in volts)
    DataBox,     // a measured value, shown only
};

// One cell of the window: its control (txtSetup(n) or lblData(n); none for the check
// boxes) and the set-up record's parameter, whose row gives the board address.
struct PmtItem {
    PmtItemKind kind;
    int control;
    int parameter;
};

inline constexpr int PmtItemCount = 31;
inline constexpr int PmtEntryCount = 11;
inline constexpr int PmtDataBoxCount = 18;
inline constexpr int PmtLabelCount = 29;

// The tab strip's item ranges: the setting tab, then the data tab.
inline constexpr int SetupTabFirstItem = 0;
inline constexpr int SetupTabLastItem = 10;
inline constexpr int DataTabFirstItem = 11;
inline constexpr int DataTabLastItem = 30;

// The offset's magnitude, and its sign cell: above 0 means minus.
inline constexpr int OffsetMagnitudeParameter = 46;
inline constexpr int OffsetSignParameter = 47;

// In the order the refresh reads them.
inline constexpr std::array<PmtItem, PmtItemCount> pmtItems{{
    {PmtItemKind::AutoOffset, -1, 45}, {PmtItemKind::Offset, 0, 46},
    {PmtItemKind::Entry, 1, 48},       {PmtItemKind::Entry, 2, 49},
    {PmtItemKind::AutoGain, -1, 50},   {PmtItemKind::Entry, 3, 51},
    {PmtItemKind::Entry, 4, 52},       {PmtItemKind::Entry, 5, 53},
    {PmtItemKind::Entry, 6, 54},       {PmtItemKind::Entry, 7, 55},
    {PmtItemKind::Entry, 8, 56},       {PmtItemKind::Entry, 9, 55},
    {PmtItemKind::DataBox, 0, 57},     {PmtItemKind::DataBox, 1, 58},
    {PmtItemKind::DataBox, 2, 59},     {PmtItemKind::DataBox, 3, 60},
    {PmtItemKind::DataBox, 4, 61},     {PmtItemKind::DataBox, 5, 62},
    {PmtItemKind::DataBox, 6, 63},     {PmtItemKind::DataBox, 7, 64},
    {PmtItemKind::DataBox, 8, 65},     {PmtItemKind::DataBox, 9, 66},
    {PmtItemKind::DataBox, 10, 67},    {PmtItemKind::DataBox, 11, 68},
    {PmtItemKind::DataBox, 12, 69},    {PmtItemKind::DataBox, 13, 70},
    {PmtItemKind::DataBox, 14, 71},    {PmtItemKind::DataBox, 15, 72},
    {PmtItemKind::DataBox, 16, 73},    {PmtItemKind::DataBox, 17, 74},
    {PmtItemKind::Offset, 10, 46},
}};

// An entry txtSetup(n): its label lblDescription(label), its item, how it shows its value
// and the range of its arrows.
struct PmtEntry {
    const char* caption;
    int label;
    int item;
    widgets::EntryForm form;
    int minimum;
    int maximum;
    bool readOnly;
};

inline constexpr std::array<PmtEntry, PmtEntryCount> pmtEntries{{
    {"PMT &Input Offset (-250 to 250):", 0, 1, widgets::EntryForm::SignedOffset, -250, 250, false},
    {"&Desired Good Can PMT Value (15-35):", 1, 2, widgets::EntryForm::Plain, 15, 35, false},
    {"Allowed &Good Can Error (0-20):", 2, 3, widgets::EntryForm::Plain, 0, 20, false},
    {"Calibrated Leaker PMT Value (Input Avg.):", 3, 5, widgets::EntryForm::Plain, 0, 255, true},
    {"Desired Calibrated &Leaker PMT Value (35-240):", 4, 6, widgets::EntryForm::Plain, 35, 240,
     false},
    {"Calibrated Leaker &Reject Error (0-20):", 5, 7, widgets::EntryForm::Plain, 0, 20, false},
    {"Leaker Reject T&hreshold (0-255):", 6, 8, widgets::EntryForm::Plain, 0, 255, false},
    {"P&MT Gain (Voltage 0-1200V):", 7, 9, widgets::EntryForm::GainVolts, 106, 255, false},
    {"PMT Input &Sensitivity (0-7):", 8, 10, widgets::EntryForm::Plain, 0, 7, false},
    {"P&MT Gain (Voltage 0-1200V):", 9, 11, widgets::EntryForm::GainVolts, 106, 255, false},
    {"PMT &Input Offset (-250 to 250):", 18, 30, widgets::EntryForm::SignedOffset, -250, 250,
     false},
}};

// A value box lblData(n) of the data tab: its label lblDescription(label).
struct PmtDataBox {
    const char* caption;
    int label;
};

// Boxes 0-7 sit in "Good Can Data", 8-17 in "Rejected Can Data".
inline constexpr int GoodCanBoxCount = 8;

inline constexpr std::array<PmtDataBox, PmtDataBoxCount> pmtDataBoxes{{
    {"PMT Input:", 10},
    {"Average PMT Input:", 11},
    {"PMT Deviation Up (avg):", 12},
    {"PMT Deviation Down (avg):", 13},
    {"Deviation Count Up (# cans):", 14},
    {"Deviation Count Down (# cans):", 15},
    {"Up Peak Max (PMT input):", 16},
    {"Down Peak Min (PMT input):", 17},
    {"Average Reject Value:", 19},
    {"Number of Rejects (last 36 cans):", 20},
    {"Last Reject Value:", 21},
    {"2nd to Last Reject Value:", 22},
    {"3rd to Last Reject Value:", 23},
    {"4th to Last Reject Value:", 24},
    {"5th to Last Reject Value:", 25},
    {"6th to Last Reject Value:", 26},
    {"7th to Last Reject Value:", 27},
    {"8th to Last Reject Value:", 28},
}};

}  // namespace varnox::screens
