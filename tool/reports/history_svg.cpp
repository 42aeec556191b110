// The SVG picture of history: two panels over the same dates, drawn as
// plain SVG elements (lines, polylines, circles, text) that every browser
// shows.
#include <algorithm>
#include <cstdio>

#include "tool/reports/history_chart.h"

namespace {

// Builds the picture as one string, from back to front: background, title, axes, date labels, the
// lines and the legend. A first pass over the days finds the Frame, the span of dates and the
// largest value of each panel; XOf and YOf then turn days and counts into places by it, so axes,
// labels and lines agree. The table kSeries drives the scaling, the lines and the legend alike.
// The days must come in order of date, since the first and the last one set the span.
constexpr int kWidth = 880;
constexpr int kLeft = 70;          // room for the vertical axis' numbers
constexpr int kRight = 190;        // room for the legend
constexpr int kWordsTop = 50;
constexpr int kWordsHeight = 260;
// The upper panel ends at 50 + 260 = 310, which leaves 60 units for this panel's heading, set 10
// above its top.
constexpr int kAnswersTop = 370;
constexpr int kAnswersHeight = 140;
constexpr int kHeight = 560;
constexpr int kMostDateLabels = 8;

// One line of the picture.
struct Series {
  const char* Name;    // for the legend
  const char* Colour;  // stroke and fill
  const char* Dashes;  // stroke-dasharray, "" for a solid line
  bool Answers;        // drawn in the lower panel
};

// The order is a contract with ValueOf, which works out direction and band from the index: three
// bands of D->E, three of E->D, then right and wrong. A line added or moved here needs the same
// change there.
constexpr Series kSeries[] = {
    {"D->E levels 1-3", "#9ecae1", "", false}, {"D->E levels 4-6", "#4292c6", "", false},
    {"D->E levels 7-9", "#08306b", "", false}, {"E->D levels 1-3", "#fdae6b", "6 3", false},
    {"E->D levels 4-6", "#e6550d", "6 3", false}, {"E->D levels 7-9", "#7f2704", "6 3", false},
    {"answers right", "#31a354", "", true},   {"answers wrong", "#de2d26", "", true},
};
constexpr int kSeriesCount = sizeof kSeries / sizeof kSeries[0];

uint32_t ValueOf(const HistoryDay& day, int series) {
  // Series 4, for example, is direction 1 + 4 / 3 = 2 and band 4 % 3 = 1, which is E->D on levels
  // 4-6.
  if (series < 6) return day.Bands[1 + series / 3][series % 3];
  return series == 6 ? day.Right[1] + day.Right[2] : day.Wrong[1] + day.Wrong[2];
}

std::string Number(double value) {
  char text[32];
  // The decimal sign follows the C locale in force. It must be a point, because SVG reads a comma
  // as a separator between numbers.
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// The frame of the picture: what maps days and counts to places.
struct Frame {
  int64_t FirstDay;    // the leftmost day
  int64_t LastDay;     // the rightmost day
  uint32_t MostWords;  // the top of the upper panel
  uint32_t MostAnswers;  // the top of the lower panel
};

double XOf(const Frame& frame, int64_t day) {
  const double plot = kWidth - kLeft - kRight;
  // A single day has no span to divide by, so it goes to the middle of the plot: 70 + 620 / 2 =
  // 380.
  if (frame.LastDay == frame.FirstDay) return kLeft + plot / 2;
  // Places follow the calendar and not the index, so days without a run show as wider gaps.
  return kLeft + plot * double(day - frame.FirstDay) / double(frame.LastDay - frame.FirstDay);
}

double YOf(uint32_t value, uint32_t most, int top, int height) {
  // SVG counts y downwards, so 0 lies at top + height and `most` at the top. In the upper panel a
  // value of 50 with most 200 gives 50 + 260 - 65 = 245.
  return top + height - (most == 0 ? 0.0 : double(height) * value / most);
}

// The panel's axes with the count at its top and at its middle.
std::string Axes(const char* label, uint32_t most, int top, int height) {
  const int bottom = top + height, right = kWidth - kRight;
  std::string svg = "<g class=\"axes\" stroke=\"#444\">\n";
  svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(top) + "\" x2=\"" +
         std::to_string(kLeft) + "\" y2=\"" + std::to_string(bottom) + "\"/>\n";
  svg += "<line x1=\"" + std::to_string(kLeft) + "\" y1=\"" + std::to_string(bottom) + "\" x2=\"" +
         std::to_string(right) + "\" y2=\"" + std::to_string(bottom) + "\"/>\n</g>\n";
  // The middle value is halved as a whole number and then placed by that number, so its label
  // stays true for an odd top: with most 5 it reads 2 and stands at the height of 2.
  for (const uint32_t value : {0u, most / 2, most}) {
    svg += "<text x=\"" + std::to_string(kLeft - 6) + "\" y=\"" + Number(YOf(value, most, top, height) + 4) +
           "\" text-anchor=\"end\">" + std::to_string(value) + "</text>\n";
  }
  svg += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(top - 10) + "\">" + label + "</text>\n";
  return svg;
}

std::string DateLabels(const Frame& frame, const std::vector<HistoryDay>& days) {
  std::string svg;
  // The division rounds up so that the labels stay within kMostDateLabels: 20 days give (20 + 7) /
  // 8 = 3, which labels every third day, 7 in all. The last day may go without a label.
  const size_t step = std::max<size_t>(1, (days.size() + kMostDateLabels - 1) / kMostDateLabels);
  for (size_t i = 0; i < days.size(); i += step) {
    const int y = kAnswersTop + kAnswersHeight + 18;
    svg += "<text class=\"date\" x=\"" + Number(XOf(frame, days[i].Day)) + "\" y=\"" + std::to_string(y) +
           "\" text-anchor=\"middle\">" + DateOfDays(days[i].Day) + "</text>\n";
  }
  return svg;
}

std::string SeriesLine(const Frame& frame, const std::vector<HistoryDay>& days, int series) {
  const Series& s = kSeries[series];
  const uint32_t most = s.Answers ? frame.MostAnswers : frame.MostWords;
  const int top = s.Answers ? kAnswersTop : kWordsTop, height = s.Answers ? kAnswersHeight : kWordsHeight;
  std::string points, circles;
  for (const HistoryDay& day : days) {
    const std::string x = Number(XOf(frame, day.Day)), y = Number(YOf(ValueOf(day, series), most, top, height));
    points += (points.empty() ? "" : " ") + x + "," + y;
    // The circles also carry the case of a single day, where a polyline of one point shows
    // nothing.
    circles += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"3\"/>\n";
  }
  std::string svg = "<g class=\"series\" stroke=\"" + std::string(s.Colour) + "\" fill=\"" + s.Colour + "\">\n";
  svg += "<title>" + XmlEscaped(s.Name) + "</title>\n";
  // The group's fill is meant for the circles; without fill="none" the polyline would inherit it
  // and be painted as an area.
  svg += "<polyline fill=\"none\" stroke-width=\"2\"" +
         (s.Dashes[0] ? " stroke-dasharray=\"" + std::string(s.Dashes) + "\"" : std::string()) + " points=\"" +
         points + "\"/>\n";
  return svg + circles + "</g>\n";
}

std::string Legend() {
  std::string svg = "<g class=\"legend\">\n";
  for (int series = 0; series < kSeriesCount; ++series) {
    // Rows are 22 units apart, and the two answer lines sit 40 lower to set them off: series 5 is
    // at 170, series 6 at 232.
    const int y = kWordsTop + 10 + 22 * series + (kSeries[series].Answers ? 40 : 0);
    const int x = kWidth - kRight + 20;
    svg += "<line x1=\"" + std::to_string(x) + "\" y1=\"" + std::to_string(y) + "\" x2=\"" + std::to_string(x + 24) +
           "\" y2=\"" + std::to_string(y) + "\" stroke=\"" + kSeries[series].Colour + "\" stroke-width=\"3\"" +
           (kSeries[series].Dashes[0] ? " stroke-dasharray=\"" + std::string(kSeries[series].Dashes) + "\"" : "") +
           "/>\n";
    svg += "<text x=\"" + std::to_string(x + 30) + "\" y=\"" + std::to_string(y + 4) + "\">" +
           XmlEscaped(kSeries[series].Name) + "</text>\n";
  }
  return svg + "</g>\n";
}

Frame FrameOf(const std::vector<HistoryDay>& days) {
  // Needs at least one day, as front() and back() have no meaning on an empty list. Both tops
  // start at 1, so a panel whose values are all 0 still gets an axis from 0 to 1.
  Frame frame{days.front().Day, days.back().Day, 1, 1};
  for (const HistoryDay& day : days) {
    for (int series = 0; series < kSeriesCount; ++series) {
      uint32_t& most = kSeries[series].Answers ? frame.MostAnswers : frame.MostWords;
      most = std::max(most, ValueOf(day, series));
    }
  }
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
  // Must stay ahead of FrameOf, which cannot take an empty list; the document is closed here so
  // that it is still whole SVG.
  if (days.empty()) return svg + "<text x=\"" + std::to_string(kLeft) + "\" y=\"80\">no runs yet</text>\n</svg>\n";
  const Frame frame = FrameOf(days);
  svg += Axes("words per band of levels", frame.MostWords, kWordsTop, kWordsHeight);
  svg += Axes("answers per day", frame.MostAnswers, kAnswersTop, kAnswersHeight);
  svg += DateLabels(frame, days);
  for (int series = 0; series < kSeriesCount; ++series) svg += SeriesLine(frame, days, series);
  return svg + Legend() + "</svg>\n";
}
