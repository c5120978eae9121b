-- quorrin-lsp under Neovim's own LSP client, run headless:
--
--   QUORRIN_LSP=PATH/TO/quorrin-lsp QUORRIN_NVIM_SETUP=editors/neovim/quorrin.lua \
--     nvim --headless --clean -n -i NONE -c 'luafile nvim_client_test.lua'
--
-- The script makes a workspace in a temporary folder (a game folder with a
-- broken dialogue in dlg/ and the flag names in semes/, an empty program
-- folder, so messages.scp comes from QUORRIN_DATA_DIR), loads the Neovim
-- set-up users load, opens the dialogue, which that set-up attaches the
-- server to, and checks what the client makes of the
-- server's answers: the diagnostics it shows, the same after an edit, and a
-- hover. Then it stops the client, which shuts the server down.
--
-- Neovim ends with status 0 when all is well, and otherwise prints what went
-- wrong and ends with 1. Every wait has a limit that only stops a hang: no
-- speed is measured.

local NO_ANSWER_MS = 30000

-- The dialogue as first opened. Option 3 links to line 15, which does not
-- exist; nothing leads to NPC line 20. The option's text holds a letter that
-- is two bytes in the buffer and one unit on the wire, so the client places
-- the error by converting the server's column.
local BROKEN = {
  '// The ferry at Thornwick Lock',
  "{1}{Ferry's about to leave. Coming aboard?}{Ferry's about to leave. Coming aboard?}{}{}{}{}",
  '{2}{Yes, take me across.}{}{1}{gf 12 1}{10}{}',
  "{3}{What's the fare, señor?}{}{1}{}{15}{}",
  '{4}{Not today.}{}{1}{}{0}{}',
  '{10}{Hold on to the rail, then.}{Hold on to the rail, then.}{}{}{}{}',
  '{11}{Thanks.}{}{1}{}{1}{}',
  '{20}{The toll keeper waves you through.}{The toll keeper waves you through.}{}{}{}{}',
}

-- globalflags.mes as the game writes it: cp1252, CRLF.
local FLAG_NAMES = '{11}{The ferry is moored}\r\n{12}{Thornwick Lock: Br\233don paid the ferryman}\r\n'

local function fail(message)
  error(message, 0)
end

local function expect_equal(what, got, want)
  if not vim.deep_equal(got, want) then
    fail(string.format('%s:\n  got  %s\n  want %s', what, vim.inspect(got), vim.inspect(want)))
  end
end

local function write_file(path, bytes)
  local file = assert(io.open(path, 'wb'))
  file:write(bytes)
  file:close()
end

-- The byte column (from 0) where `needle` starts on a line of `lines`
-- (numbered from 0), after `skip` bytes of it.
local function column_of(lines, line, needle, skip)
  local at = string.find(lines[line + 1], needle, 1, true)
  if not at then
    fail('the test text has no ' .. needle)
  end
  return at - 1 + (skip or 0)
end

-- The buffer's diagnostics as {line, column, severity, message}, in order.
local function diagnostics_of(buffer)
  local shown = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(shown, { d.lnum, d.col, d.severity, d.message })
  end
  table.sort(shown, function(a, b)
    return a[1] < b[1] or (a[1] == b[1] and a[2] < b[2])
  end)
  return shown
end

local function run(root)
  local server = os.getenv('QUORRIN_LSP')
  if not server or server == '' then
    fail('QUORRIN_LSP does not name quorrin-lsp')
  end
  vim.fn.mkdir(root .. '/game/dlg', 'p')
  vim.fn.mkdir(root .. '/game/semes', 'p')
  vim.fn.mkdir(root .. '/program', 'p')
  write_file(root .. '/game/semes/globalflags.mes', FLAG_NAMES)
  local dialogue = root .. '/game/dlg/00412Ferry.dlg'
  write_file(dialogue, table.concat(BROKEN, '\n') .. '\n')

  -- The set-up the README gives users, as they would load it.
  local setup = os.getenv('QUORRIN_NVIM_SETUP')
  if not setup or setup == '' then
    fail('QUORRIN_NVIM_SETUP does not name editors/neovim/quorrin.lua')
  end
  local exit_code = nil
  dofile(setup).setup({
    cmd = { server },
    programFolder = root .. '/program',
    on_exit = function(code)
      exit_code = code
    end,
  })
  vim.cmd('edit ' .. vim.fn.fnameescape(dialogue))
  local buffer = vim.api.nvim_get_current_buf()
  if vim.bo[buffer].filetype ~= 'dlg' then
    fail('the dialogue was not given the file type dlg')
  end
  -- The client counts as attached once the server has answered initialize.
  local client = nil
  vim.wait(NO_ANSWER_MS, function()
    client = next(vim.lsp.buf_get_clients(buffer))
    return client ~= nil or exit_code ~= nil
  end, 20)
  if not client then
    fail('no client attached to the dialogue: ' .. server)
  end

  -- Waits until `ready()` holds; fails when the limit passes first or the
  -- server has ended.
  local function wait_for(what, ready)
    vim.wait(NO_ANSWER_MS, function()
      return ready() or exit_code ~= nil
    end, 20)
    if not ready() then
      fail(exit_code and string.format('quorrin-lsp ended with status %d before %s', exit_code, what)
        or string.format('waited %d s in vain for %s', NO_ANSWER_MS / 1000, what))
    end
  end

  -- Diagnostics on open, each where the client shows it in the buffer.
  local ERROR, WARN = vim.diagnostic.severity.ERROR, vim.diagnostic.severity.WARN
  local never_reached = 'NPC line 20 is never reached: no option links to it and the script does not '
    .. 'open the dialogue there.'
  wait_for('the diagnostics on open', function()
    return #vim.diagnostic.get(buffer) > 0
  end)
  local on_open = diagnostics_of(buffer)
  expect_equal('diagnostics on open', on_open, {
    { 3, column_of(BROKEN, 3, '{15}', 1), ERROR, 'Player option 3 links to line 15, which does not exist.' },
    { 7, 1, WARN, never_reached },
  })

  -- An edit mends the link: the client sends the change, and the error goes.
  vim.api.nvim_buf_set_lines(buffer, 3, 4, true, { "{3}{What's the fare, señor?}{}{1}{}{10}{}" })
  wait_for('the diagnostics of the edited text', function()
    return not vim.deep_equal(diagnostics_of(buffer), on_open)
  end)
  expect_equal('diagnostics after the edit', diagnostics_of(buffer), { { 7, 1, WARN, never_reached } })

  -- Hover over the condition item: its meaning with the flag's name, whose
  -- cp1252 letter arrives as UTF-8. (The line is ASCII: a byte column is
  -- the protocol's column.)
  local answers, problem = vim.lsp.buf_request_sync(buffer, 'textDocument/hover', {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = 2, character = column_of(BROKEN, 2, 'gf 12 1', 3) },
  }, NO_ANSWER_MS)
  if not answers then
    fail('no answer to the hover: ' .. tostring(problem))
  end
  local answer = answers[client]
  if not answer or answer.err then
    fail('the hover failed: ' .. vim.inspect(answer))
  end
  expect_equal(
    'hover over gf 12 1',
    answer.result and answer.result.contents,
    { kind = 'plaintext', value = 'gf 12 1: Global Flag 12 (Thornwick Lock: Brédon paid the ferryman) equals 1' }
  )

  -- Stopping the client shuts the server down and tells it to exit.
  vim.lsp.stop_client(client)
  wait_for('the end of quorrin-lsp after the client stopped', function()
    return exit_code ~= nil
  end)
  expect_equal("quorrin-lsp's exit status", exit_code, 0)
end

-- Whatever fails, Neovim ends: an error outside the pcall would leave it
-- running headless.
local root = nil
local ok, problem = pcall(function()
  root = vim.fn.tempname()
  run(root)
end)
if root then
  pcall(vim.fn.delete, root, 'rf')
end
if ok then
  io.stdout:write('nvim_client_test: diagnostics, the edit and the hover came through\n')
  vim.cmd('qall!')
else
  io.stderr:write('nvim_client_test: ' .. tostring(problem) .. '\n')
  vim.cmd('cquit 1')
end
