// Reads a KVTML file through libkeduvocdocument, the library Parley and
// KWordQuiz open vocabularies with, and prints what it found, for the tests
// to hold against what nelvas-table wrote or read:
//   identifier <place> <name> <locale>
//   entry<TAB><text>|<grade>|<count>|<errorcount>|<date> per identifier
// Exit code 1, with the library's message, when it cannot open the file.
#include <KEduVocDocument>
#include <KEduVocExpression>
#include <KEduVocIdentifier>
#include <KEduVocLesson>
#include <KEduVocTranslation>
#include <QCoreApplication>
#include <QUrl>
#include <cstdio>

namespace {

void PrintTranslation(KEduVocTranslation* translation) {
  std::printf("\t%s|%d|%d|%d|%s", qPrintable(translation->text()), int(translation->grade()),
              int(translation->practiceCount()), int(translation->badCount()),
              translation->practiceCount() > 0 ? qPrintable(translation->practiceDate().toString(Qt::ISODate)) : "");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kvtml_reader_probe FILE.kvtml\n");
    return 2;
  }
  KEduVocDocument document;
  const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
  const int opened = document.open(url, KEduVocDocument::FileIgnoreLock);
  if (opened != KEduVocDocument::NoError) {
    std::printf("error %d %s\n", opened, qPrintable(document.errorDescription(opened)));
    return 1;
  }
  for (int k = 0; k < document.identifierCount(); ++k) {
    std::printf("identifier %d %s %s\n", k, qPrintable(document.identifier(k).name()),
                qPrintable(document.identifier(k).locale()));
  }
  for (KEduVocExpression* entry : document.lesson()->entries(KEduVocContainer::Recursive)) {
    std::printf("entry");
    for (int k = 0; k < document.identifierCount(); ++k) PrintTranslation(entry->translation(k));
    std::printf("\n");
  }
  return 0;
}
