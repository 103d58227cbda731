// The family of the page-layout objects: books, pages, indexes, calendars
// with their day entries, and data grid objects.
#include "layout/LayoutClasses.h"
#include "layout/VelBook.h"
#include "layout/VelCalendar.h"
#include "layout/VelDGrid.h"
#include "layout/VelIndex.h"
#include "layout/VelPage.h"

namespace veldb {
namespace {

constexpr VelMakerRow kLayoutFamilyMakers[] = {
    {kClassPage, MakeVel<CVelPage>},         {kClassBook, MakeVel<CVelBook>},
    {kClassDGrid, MakeVel<CVelDGrid>},       {kClassIndex, MakeVel<CVelIndex>},
    {kClassCalendar, MakeVel<CVelCalendar>}, {kClassDayData, MakeVel<CVelDayData>},
};

}  // namespace

extern const VelFamily kVelLayout;
const VelFamily kVelLayout{"page-layout objects", kLayoutFamilyMakers};

}  // namespace veldb
