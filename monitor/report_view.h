// How the run writes what it reads: the short lines alone, the lines with
// each record's fields, or JSON Lines.
#pragma once

enum class ReportView { kDefault, kDetail, kJson };
