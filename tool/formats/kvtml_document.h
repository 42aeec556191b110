// KVTML 2, the vocabulary files of KDE's Parley and KWordQuiz: XML that
// names its languages, then holds entries of one translation each.
//
//   <kvtml version="2.0">
//     <identifiers>
//       <identifier id="0"><name>Esperanto</name><locale>eo</locale></identifier> ...
//     <entries>
//       <entry id="0">
//         <translation id="0">
//           <text>hundo</text>
//           <comment>...</comment> <image>...</image>
//           <grade>                    how well the learner knows this
//             <currentgrade>3</currentgrade>  translation when asked for it
//             <count>5</count> <errorcount>1</errorcount>
//             <date>2024-03-01T10:00:00</date>
//           </grade>
//         </translation> ...
//     <lessons><container><name>...</name><entry id="0"/>...</container></lessons>
//
// Older writers keep a grade per direction: <grade fromid="1"> in
// translation 0 is the grade of translating from identifier 1 into it.
#ifndef NELVAS_TOOL_FORMATS_KVTML_DOCUMENT_H_
#define NELVAS_TOOL_FORMATS_KVTML_DOCUMENT_H_

#include <string>
#include <string_view>
#include <vector>

// A grade of a translation.
struct KvtmlGrade {
  int FromId = -1;      // the identifier it is asked from, -1 when the grade names none
  int Grade = -1;       // currentgrade, 0 to 7 (to 9 as nelvas-table writes); -1 when absent or unreadable
  int Count = 0;        // times asked
  int ErrorCount = 0;   // times answered wrong
  std::string Date;     // when last asked, "YYYY-MM-DDTHH:MM:SS"; empty when not said
};

struct KvtmlTranslation {
  int Id = -1;                      // the identifier of its language
  std::string Text;                 // the word, as stored
  std::vector<KvtmlGrade> Grades;   // mostly one
};

struct KvtmlEntry {
  std::vector<KvtmlTranslation> Translations;  // in the order of the file
};

struct KvtmlIdentifier {
  int Id = -1;         // as the translations name it
  std::string Name;    // "Esperanto", "German", "English"
  std::string Locale;  // "eo", "de", or a name again
};

struct KvtmlDocument {
  std::vector<KvtmlIdentifier> Identifiers;  // in the order of the file
  std::vector<KvtmlEntry> Entries;           // in the order of the file
  int Lessons = 0;                           // lesson containers, passed over
  int Comments = 0;                          // comments of translations, passed over
  int Images = 0;                            // images and sounds of translations, passed over
  std::string Problem;                       // why it cannot be read, empty when it was
};

KvtmlDocument ReadKvtmlDocument(std::string_view bytes);

#endif  // NELVAS_TOOL_FORMATS_KVTML_DOCUMENT_H_
