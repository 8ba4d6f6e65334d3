/*
 * Joins the damage finder to its wording, adding hints that name this tool's options.
 */
#include "cli/damage/damage_summary.h"

#include "session/avi_damage.h"

std::string DamageSummary(const AviContents& contents) {
  return DescribeDamage(FindDamage(contents),
                        {"'vavirave info' lists them", "--keep-unlisted takes the frame chunks left out"});
}
