// The SVG picture of history: two panels over the same dates, drawn as
// plain SVG elements (lines, polylines, circles, text) that every browser
// shows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tool/history/history_chart.h"
#include "tool/history/xml_text.h"

namespace {

constexpr int kWidth = 880;
constexpr int kLeft = 70;          // room for the vertical axis' numbers
constexpr int kRight = 190;        // room for the legend
constexpr int kWordsTop = 50;
constexpr int kWordsHeight = 260;
constexpr int kAnswersTop = 370;
constexpr int kAnswersHeight = 140;
constexpr int kHeight = 560;
// A date label is drawn exactly kDateLabelWidth wide (textLength), in
// whatever font the viewer has, and labels stand at least kDateLabelGap
// apart: so no two ever overlap, on neighbouring days as over a year.
constexpr double kDateLabelWidth = 64;
constexpr double kDateLabelGap = 10;

// One line of the picture.
struct Series {
  const char* Name;    // for the legend
  const char* Colour;  // stroke and fill
  const char* Dashes;  // stroke-dasharray, "" for a solid line
  int Direction;       // 1 D->E, 2 E->D
  int Band;            // the band of levels for the upper panel; -1 for answers
  bool Right;          // answers right (else wrong), in the lower panel
};

constexpr Series kSeries[] = {
    {"D->E levels 1-3", "#9ecae1", "", 1, 0, false},      {"D->E levels 4-6", "#4292c6", "", 1, 1, false},
    {"D->E levels 7-9", "#08306b", "", 1, 2, false},      {"E->D levels 1-3", "#fdae6b", "6 3", 2, 0, false},
    {"E->D levels 4-6", "#e6550d", "6 3", 2, 1, false},   {"E->D levels 7-9", "#7f2704", "6 3", 2, 2, false},
    {"D->E answers right", "#31a354", "", 1, -1, true},   {"D->E answers wrong", "#de2d26", "", 1, -1, false},
    {"E->D answers right", "#74c476", "6 3", 2, -1, true}, {"E->D answers wrong", "#fb6a4a", "6 3", 2, -1, false},
};
constexpr int kSeriesCount = sizeof kSeries / sizeof kSeries[0];
// Where a single day's two directions stand apart, left and right of its date.
constexpr double kSingleDayShift = 40;
constexpr double kSingleDayStroke = 14;  // half the width of a single day's mark
constexpr int kMostTicks = 5;            // ticks on a vertical axis above 0, at most

bool IsAnswers(const Series& s) { return s.Band < 0; }

uint64_t ValueOf(const HistoryDay& day, const Series& s) {
  if (!IsAnswers(s)) return day.Bands[s.Direction][s.Band];
  return s.Right ? day.Right[s.Direction] : day.Wrong[s.Direction];
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The frame of the picture: what maps days and counts to places.
struct Frame {
  int64_t FirstDay;      // the leftmost day
  int64_t LastDay;       // the rightmost day
  uint64_t MostWords;    // the top of the upper panel, a tick
  uint64_t MostAnswers;  // the top of the lower panel, a tick
  uint64_t WordsStep;    // between the ticks of the upper panel
  uint64_t AnswersStep;  // between the ticks of the lower panel
};

// A single day's directions stand side by side, so that neither hides the
// other; over several days the lines show them.
double XOf(const Frame& frame, int64_t day, int direction) {
  const double plot = kWidth - kLeft - kRight;
  if (frame.LastDay == frame.FirstDay) return kLeft + plot / 2 + (direction == 1 ? -kSingleDayShift : kSingleDayShift);
  return kLeft + plot * double(day - frame.FirstDay) / double(frame.LastDay - frame.FirstDay);
}

double YOf(uint64_t value, uint64_t most, int top, int height) {
  return top + height - (most == 0 ? 0.0 : double(height) * double(value) / double(most));
}

// How many steps of `step` reach `most`.
uint64_t PartsOf(uint64_t most, uint64_t step) { return most / step + (most % step != 0 ? 1 : 0); }

// The step between round ticks (1, 2 or 5 times a power of ten) that
// divides 0 to `most` into at most kMostTicks parts.
uint64_t TickStep(uint64_t most) {
  for (uint64_t power = 1;; power *= 10) {
    for (const uint64_t factor : {1u, 2u, 5u}) {
      const uint64_t step = factor * power;
      if (PartsOf(most, step) <= kMostTicks) return step;
    }
    if (power > UINT64_MAX / 100) return power * 10;  // only for counts near 2^64
  }
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& more = "") {
  return "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" + Number(y2) +
         "\"" + more + "/>\n";
}

// The panel's axes, a light gridline at each round tick with its count,
// and the panel's label above it.
std::string Axes(const char* label, uint64_t most, uint64_t step, int top, int height) {
  const int bottom = top + height, right = kWidth - kRight;
  std::string svg = "<g class=\"grid\" stroke=\"#ddd\">\n";
  for (uint64_t value = step; value <= most; value += step) {
    const double y = YOf(value, most, top, height);
    svg += Line(kLeft, y, right, y);
  }
  svg += "</g>\n<g class=\"axes\" stroke=\"#444\">\n";
  svg += Line(kLeft, top, kLeft, bottom) + Line(kLeft, bottom, right, bottom) + "</g>\n";
  for (uint64_t value = 0; value <= most; value += step) {
    svg += "<text class=\"tick\" x=\"" + std::to_string(kLeft - 6) + "\" y=\"" +
           Number(YOf(value, most, top, height) + 4) + "\" text-anchor=\"end\">" + std::to_string(value) + "</text>\n";
  }
  svg += "<text class=\"label\" x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(top - 10) + "\">" +
         label + "</text>\n";
  return svg;
}

// The places of the days that get a date label, by the days' places on
// the axis, not by their count: runs on neighbouring days stand close
// together however many days the picture spans. The last day (the latest
// progress) always gets its label; going left, a day gets one when it
// stands far enough from the label right of it.
std::vector<size_t> LabelledDays(const Frame& frame, const std::vector<HistoryDay>& days) {
  std::vector<size_t> labelled;
  double right_label = 0;
  for (size_t i = days.size(); i-- > 0;) {
    const double x = XOf(frame, days[i].Day, 1);
    if (!labelled.empty() && right_label - x < kDateLabelWidth + kDateLabelGap) continue;
    labelled.insert(labelled.begin(), i);
    right_label = x;
  }
  return labelled;
}

std::string DateLabels(const Frame& frame, const std::vector<HistoryDay>& days) {
  std::string svg;
  const int y = kAnswersTop + kAnswersHeight + 18;
  for (const size_t i : LabelledDays(frame, days)) {
    const double x = days.size() == 1 ? (XOf(frame, days[i].Day, 1) + XOf(frame, days[i].Day, 2)) / 2
                                      : XOf(frame, days[i].Day, 1);
    svg += "<text class=\"date\" x=\"" + Number(x) + "\" y=\"" + std::to_string(y) +
           "\" text-anchor=\"middle\" textLength=\"" + Number(kDateLabelWidth) +
           "\" lengthAdjust=\"spacingAndGlyphs\">" + DateOfDays(days[i].Day) + "</text>\n";
  }
  return svg;
}

std::string DashesOf(const Series& s) {
  return s.Dashes[0] ? " stroke-dasharray=\"" + std::string(s.Dashes) + "\"" : std::string();
}

std::string SeriesLine(const Frame& frame, const std::vector<HistoryDay>& days, const Series& s) {
  const uint64_t most = IsAnswers(s) ? frame.MostAnswers : frame.MostWords;
  const int top = IsAnswers(s) ? kAnswersTop : kWordsTop, height = IsAnswers(s) ? kAnswersHeight : kWordsHeight;
  std::string points, circles;
  for (const HistoryDay& day : days) {
    const double x = XOf(frame, day.Day, s.Direction);
    const std::string y = Number(YOf(ValueOf(day, s), most, top, height));
    // A single day's point gets a short stroke of its own: a line needs two.
    if (days.size() == 1) points = Number(x - kSingleDayStroke) + "," + y + " " + Number(x + kSingleDayStroke) + "," + y;
    else points += (points.empty() ? "" : " ") + Number(x) + "," + y;
    circles += "<circle cx=\"" + Number(x) + "\" cy=\"" + y + "\" r=\"3\"/>\n";
  }
  std::string svg = "<g class=\"series\" stroke=\"" + std::string(s.Colour) + "\" fill=\"" + s.Colour + "\">\n";
  svg += "<title>" + XmlEscaped(s.Name) + "</title>\n";
  svg += "<polyline fill=\"none\" stroke-width=\"2\"" + DashesOf(s) + " points=\"" + points + "\"/>\n";
  return svg + circles + "</g>\n";
}

std::string Legend() {
  std::string svg = "<g class=\"legend\">\n";
  for (int series = 0; series < kSeriesCount; ++series) {
    const Series& s = kSeries[series];
    const int y = kWordsTop + 10 + 22 * series + (IsAnswers(s) ? 40 : 0);
    const int x = kWidth - kRight + 20;
    svg += Line(x, y, x + 24, y, " stroke=\"" + std::string(s.Colour) + "\" stroke-width=\"3\"" + DashesOf(s));
    svg += "<text x=\"" + std::to_string(x + 30) + "\" y=\"" + std::to_string(y + 4) + "\">" + XmlEscaped(s.Name) +
           "</text>\n";
  }
  return svg + "</g>\n";
}

Frame FrameOf(const std::vector<HistoryDay>& days) {
  Frame frame{days.front().Day, days.back().Day, 1, 1, 1, 1};
  for (const HistoryDay& day : days) {
    for (const Series& s : kSeries) {
      uint64_t& most = IsAnswers(s) ? frame.MostAnswers : frame.MostWords;
      most = std::max(most, ValueOf(day, s));
    }
  }
  // The tops are rounded up to a tick, so that the highest gridline is the frame's top.
  frame.WordsStep = TickStep(frame.MostWords);
  frame.AnswersStep = TickStep(frame.MostAnswers);
  frame.MostWords = PartsOf(frame.MostWords, frame.WordsStep) * frame.WordsStep;
  frame.MostAnswers = PartsOf(frame.MostAnswers, frame.AnswersStep) * frame.AnswersStep;
  return frame;
}

}  // namespace

std::string DrawHistorySvg(const std::vector<HistoryDay>& days, const std::string& title) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kWidth) + "\" height=\"" +
         std::to_string(kHeight) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " + std::to_string(kHeight) +
         "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"22\" font-size=\"16\">" + XmlEscaped(title) + "</text>\n";
  if (days.empty()) return svg + "<text x=\"" + std::to_string(kLeft) + "\" y=\"80\">no runs yet</text>\n</svg>\n";
  const Frame frame = FrameOf(days);
  svg += Axes("words per band of levels", frame.MostWords, frame.WordsStep, kWordsTop, kWordsHeight);
  svg += Axes("answers per day and direction", frame.MostAnswers, frame.AnswersStep, kAnswersTop, kAnswersHeight);
  svg += DateLabels(frame, days);
  for (const Series& s : kSeries) svg += SeriesLine(frame, days, s);
  return svg + Legend() + "</svg>\n";
}
