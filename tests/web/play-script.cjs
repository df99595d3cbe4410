// Plays an e2e script of tests/e2e/ through the page's automation, as
// tests/e2e/check-output.sh plays it headless: its "# options:" and setup
// lines become the page's URL parameters, every line goes to
// window.cradle.command, a "fail" answer fails the run and an "error" ends
// it, and the "#>" and "#|" patterns must match what was printed.
'use strict';
const fs = require('fs');

// The URL parameters of the options and setup lines; null for an option the
// page has no parameter for.
function scriptParameters(lines, sizeOverride) {
  const params = new URLSearchParams();
  params.set('automation', '');
  for (const line of lines) {
    const options = /^# options:\s*(.*)$/.exec(line);
    if (options) {
      const words = options[1].trim().split(/\s+/);
      for (let i = 0; i < words.length; i += 2) {
        const name = words[i].replace(/^--/, '');
        if (!['size', 'seed', 'level'].includes(name)) return null;
        params.set(name, words[i + 1]);
      }
    }
  }
  for (const line of lines) {
    const setup = /^\s*setup\s+(size|seed|level|store)\s+(.*)$/.exec(line);
    // The command line wins over a setup line, as headless.
    if (setup && !params.has(setup[1])) params.set(setup[1], setup[2].trim());
  }
  if (sizeOverride) params.set('size', sizeOverride);
  return params;
}

// Matches a shell pattern (* and ?) against the whole line.
function globMatches(pattern, line) {
  const regex = pattern.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '[\\s\\S]*').replace(/\?/g, '[\\s\\S]');
  return new RegExp('^' + regex + '$').test(line);
}

function checkPatterns(lines, printed) {
  let at = 0;
  for (let index = 0; index < lines.length; ++index) {
    const match = /^#([>|]) (.*)$/.exec(lines[index]);
    if (!match) continue;
    const [, kind, pattern] = match;
    let found = false;
    let n = at;
    while (n < printed.length) {
      n += 1;
      if (globMatches(pattern, printed[n - 1])) {
        found = true;
        break;
      }
      if (kind === '|') break;
    }
    if (!found) {
      return kind === '|'
        ? `line ${index + 1}: the line after output line ${at} is not "${pattern}"`
        : `line ${index + 1}: no line matching "${pattern}" after output line ${at}`;
    }
    at = n;
  }
  return null;
}

// Plays the script in `page` (opened with scriptParameters); resolves with
// the problems found (empty when it passed) and the printed lines.
async function playScript(page, lines, command) {
  const problems = [];
  const printed = [];
  for (let index = 0; index < lines.length; ++index) {
    const line = lines[index];
    if (/^\s*(#|$)/.test(line) || /^\s*setup\s/.test(line)) continue;
    const answer = await command(page, line);
    const last = answer[answer.length - 1] || '';
    printed.push(...answer.slice(0, -1));
    if (last.startsWith('fail ')) problems.push(last);
    if (last.startsWith('error ') || last === '') {
      problems.push(`line ${index + 1}: ${line}: ${last || 'no answer'}`);
      break;
    }
  }
  if (problems.length === 0) {
    const problem = checkPatterns(lines, printed);
    if (problem) problems.push(problem);
  }
  return { problems, printed };
}

function readScript(file) {
  return fs.readFileSync(file, 'utf8').split('\n');
}

module.exports = { scriptParameters, playScript, readScript, globMatches };
