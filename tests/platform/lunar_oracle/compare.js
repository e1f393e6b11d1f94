// Compares lunar-table with an independent calendar library for every day
// of the supported range, and the four pillars for moments around 立春,
// the other 节 and 23:00. Usage: node compare.js <lunar-table> <oracle folder>
'use strict';
const { spawnSync } = require('child_process');
const path = require('path');
const fs = require('fs');

const [lunarTable, oracleDir] = process.argv.slice(2);
const { Solar, Lunar, ShouXingUtil } = require(path.join(oracleDir, 'node_modules', 'lunar-javascript'));

// Days on which the two calendars are known to differ: from, to, field, reason.
const known = [];
for (const line of fs.readFileSync(path.join(__dirname, 'known_differences.txt'), 'utf8').split('\n')) {
  const m = line.match(/^(\d{4}-\d\d-\d\d)\s+(\d{4}-\d\d-\d\d)\s+(\S+)\s+(.*)$/);
  if (m) known.push({ from: m[1], to: m[2], field: m[3], reason: m[4], used: false });
}

function run(args, input) {
  const result = spawnSync(lunarTable, args, { input, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (result.status !== 0) {
    console.error(`lunar-table ${args.join(' ')} failed: ${result.stderr || result.error}`);
    process.exit(1);
  }
  return result.stdout.trim().split('\n').map((l) => l.split('\t'));
}

const pad = (n) => String(n).padStart(2, '0');
const ymd = (s) => `${s.getYear()}-${pad(s.getMonth())}-${pad(s.getDay())}`;
const pillarsOf = (y, m, d, h, mi, s) => {
  const e = Solar.fromYmdHms(y, m, d, h, mi, s).getLunar().getEightChar();
  e.setSect(2);  // the day pillar changes at midnight
  return [e.getYear(), e.getMonth(), e.getDay(), e.getTime()].join(' ');
};

// Every solar term of the oracle, by day.
const oracleTerms = new Map();
for (let year = 1899; year <= 2101; year++) {
  const table = Lunar.fromYmd(year, 1, 1).getJieQiTable();
  for (const [name, solar] of Object.entries(table)) {
    if (/^[\u4e00-\u9fff]+$/.test(name)) oracleTerms.set(ymd(solar), { name, solar });
  }
}

let failures = 0;
const excused = [];
function differ(day, field, ours, theirs) {
  const entry = known.find((k) => k.field === field && k.from <= day.slice(0, 10) && day.slice(0, 10) <= k.to);
  if (entry) {
    if (!entry.used) excused.push(`${entry.from}..${entry.to} ${field}: ours ${ours}, oracle ${theirs} (${entry.reason})`);
    entry.used = true;
    return;
  }
  if (failures++ < 40) console.log(`DIFF ${day} ${field}: ours ${ours}, oracle ${theirs}`);
}

// Every day: lunar year, month, leap flag and day; the term and its minute;
// the pillars at noon.
const days = run(['1900-01-01', '2100-12-31']);
let termCount = 0;
let worstMinutes = 0;
for (const [date, year, month, leap, day, , term, pillars] of days) {
  const [y, m, d] = date.split('-').map(Number);
  const lunar = Solar.fromYmd(y, m, d).getLunar();
  const ours = `${year}/${leap === '1' ? '闰' : ''}${month}/${day}`;
  const theirs = `${lunar.getYear()}/${lunar.getMonth() < 0 ? '闰' : ''}${Math.abs(lunar.getMonth())}/${lunar.getDay()}`;
  if (ours !== theirs) differ(date, 'lunar', ours, theirs);

  const oracleTerm = oracleTerms.get(date);
  const ourName = term === '-' ? '-' : term.split(' ')[0];
  const theirName = oracleTerm ? oracleTerm.name : '-';
  if (ourName !== theirName) differ(date, 'term', ourName, theirName);
  if (oracleTerm && ourName === theirName) {
    termCount++;
    const ourMinute = new Date(term.slice(ourName.length + 1).replace(' ', 'T') + ':00Z').getTime() / 60000;
    const s = oracleTerm.solar;
    const theirMinute = Date.UTC(s.getYear(), s.getMonth() - 1, s.getDay(), s.getHour(), s.getMinute()) / 60000;
    // Both to the minute, so one minute apart at most; past 2050 the oracle's
    // ΔT runs ahead of its own 2050 value (and of ours) by up to 1.8 minutes.
    const aheadMinutes = Math.max(0, ShouXingUtil.dtCalc(y) - ShouXingUtil.dtCalc(2050)) / 60;
    const apart = Math.abs(ourMinute - theirMinute);
    if (y <= 2050) worstMinutes = Math.max(worstMinutes, apart);
    if (apart > 1 + Math.ceil(aheadMinutes)) differ(date, 'term-time', term, s.toYmdHms());
  }

  const theirPillars = pillarsOf(y, m, d, 12, 0, 0);
  if (pillars !== theirPillars) differ(date, 'pillars', pillars, theirPillars);
}

// Moments: two minutes either side of every 立春 and 节, and around 23:00
// and midnight on a spread of days.
const moments = [];
for (const [date, , , , , , term] of days) {
  if (term === '-') continue;
  const name = term.split(' ')[0];
  const oracleTerm = oracleTerms.get(date);
  if (!oracleTerm || !'小寒立春惊蛰清明立夏芒种小暑立秋白露寒露立冬大雪'.includes(name)) continue;
  const at = new Date(term.slice(name.length + 1).replace(' ', 'T') + ':00Z').getTime();
  for (const offset of [-2, 2]) moments.push(new Date(at + offset * 60000));
}
for (let i = 0; i < days.length; i += 37) {
  const [y, m, d] = days[i][0].split('-').map(Number);
  for (const [h, mi] of [[22, 59], [23, 0], [23, 59], [0, 0], [0, 59], [1, 0]]) moments.push(new Date(Date.UTC(y, m - 1, d, h, mi)));
}
const texts = moments.map((t) => t.toISOString().slice(0, 16).replace('T', ' '));
const pillarLines = run(['--pillars'], texts.join('\n') + '\n');
for (const [moment, pillars] of pillarLines) {
  const [date, time] = moment.split(' ');
  const [y, m, d] = date.split('-').map(Number);
  const [h, mi] = time.split(':').map(Number);
  const theirs = pillarsOf(y, m, d, h, mi, 0);
  if (pillars !== theirs) differ(moment, 'pillars', pillars, theirs);
}

for (const line of excused) console.log('KNOWN ' + line);
for (const entry of known.filter((k) => !k.used)) {
  console.log(`UNUSED known difference ${entry.from}..${entry.to} ${entry.field}: the calendars now agree there`);
  failures++;
}
console.log(`${days.length} days, ${termCount} solar terms (up to 2050 at most ${worstMinutes} min apart), ` +
            `${pillarLines.length} moments compared; ${excused.length} known differences`);
if (failures) console.log(`${failures} differences`);
process.exit(failures === 0 ? 0 : 1);
