-- quorrin-lsp for .dlg files in Neovim (0.7 or later, built-in LSP client).
--
-- In init.lua:
--   dofile("/path/to/quorrin/editors/neovim/quorrin.lua").setup({
--     cmd = { "quorrin-lsp" },            -- or the full path of the program
--     programFolder = "~/.local/state/quorrin",  -- optional, as quorrin-cli's --program-folder
--     gameFolder = "~/games/Morvane",     -- optional, as quorrin-cli's --game-folder
--   })
--
-- Every .dlg file then gets diagnostics, hover (K), go to definition (gd),
-- references (gr), rename (<leader>rn), completion (<C-x><C-o>) and
-- symbols. Pass keys = false to keep your own mappings.

local M = {}

local function expand(path)
  if path == nil or path == "" then return nil end
  return vim.fn.expand(path)
end

function M.setup(options)
  options = options or {}
  local settings = {
    programFolder = expand(options.programFolder),
    gameFolder = expand(options.gameFolder),
  }
  local config = {
    name = "quorrin",
    cmd = options.cmd or { "quorrin-lsp" },
    init_options = settings,
    -- Answers the server's workspace/configuration request for "quorrin".
    settings = { quorrin = settings },
    on_exit = options.on_exit,
  }
  local clients = {}  -- one server per game folder (the folder above dlg/)

  local group = vim.api.nvim_create_augroup("quorrin", { clear = true })
  vim.api.nvim_create_autocmd({ "BufRead", "BufNewFile" }, {
    group = group,
    pattern = "*.dlg",
    nested = true,  -- so that FileType below follows
    callback = function(args) vim.bo[args.buf].filetype = "dlg" end,
  })
  vim.api.nvim_create_autocmd("FileType", {
    group = group,
    pattern = "dlg",
    callback = function(args)
      local file = vim.api.nvim_buf_get_name(args.buf)
      local root = vim.fn.fnamemodify(file, ":p:h:h")
      vim.bo[args.buf].omnifunc = "v:lua.vim.lsp.omnifunc"
      vim.bo[args.buf].commentstring = "// %s"
      local id = clients[root]
      if id == nil or vim.lsp.get_client_by_id(id) == nil then
        id = vim.lsp.start_client(vim.tbl_extend("force", config, { root_dir = root }))
        clients[root] = id
      end
      if id ~= nil then vim.lsp.buf_attach_client(args.buf, id) end
      if options.keys ~= false then
        local map = function(keys, action) vim.keymap.set("n", keys, action, { buffer = args.buf }) end
        map("K", vim.lsp.buf.hover)
        map("gd", vim.lsp.buf.definition)
        map("gr", vim.lsp.buf.references)
        map("<leader>rn", vim.lsp.buf.rename)
      end
    end,
  })
end

return M
